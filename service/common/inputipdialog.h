#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// Asks for a device address: an IPv4 address or host name, optionally with ":port".
class InputIpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InputIpDialog(QWidget* parent = nullptr);

    // The edited text when the dialog was accepted, a null QString otherwise.
    static QString getAddress(QWidget* parent, const QString& title, const QString& label, const QString& text,
                              const QString& placeholder);

    QLabel* label;
    QLineEdit* edit;

private slots:
    void validate();
};
