#pragma once

#include <QDialog>

class QCheckBox;

// "Настройки приложения": the skip-ping and reboot-after-upload preferences.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    // Shows the stored values.
    void loadSettings();

    QCheckBox* skipPingBox;
    QCheckBox* rebootBox;

private slots:
    void onAccept();
};
