#pragma once

#include <QWizardPage>

class QRadioButton;

// Wired or WiFi connection of the device.
class InterfacePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit InterfacePage(QWidget* parent = nullptr);

    QRadioButton* lanButton;
    QRadioButton* wifiButton;
};
