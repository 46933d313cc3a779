#pragma once

#include <QByteArray>
#include <QDialog>

class QLabel;
class QLineEdit;

// Edits one registered device: its address and the last document read. Saves the registry
// itself when the user writes the record.
class EditDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditDeviceDialog(QWidget* parent = nullptr);

    // Fills the fields from the stored record of the serial; the caller makes sure the serial
    // is registered.
    void setDevice(const QByteArray& serial);

    QLabel* serialLabel;
    QLabel* fdNumberLabel;
    QLineEdit* addressEdit;
    QLineEdit* documentEdit;

public slots:
    void validate();
};
