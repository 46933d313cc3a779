#pragma once

#include <QByteArray>
#include <QDialog>

class BomOrganization;
class NetController;
class QLabel;
class QLineEdit;

// "Регистрация ККТ": adds a device card to an organisation, by factory number alone
// (offline, with the default firmware version) or by address, asking the device for its
// firmware and serial number first.
class RegisterDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RegisterDeviceDialog(QWidget* parent = nullptr);

    // The organisation the new card belongs to; call before exec().
    void setOrganization(int id);

    QLineEdit* serialEdit;
    QLineEdit* addressEdit;
    QLabel* orgLabel;

public slots:
    void validate();
    void browse();
    void onQueryFinished(QByteArray response);

private:
    // Shows the warning when a card of that serial is stored already.
    bool alreadyRegistered(const QString& serial);
    // Stores the card and ends the dialog; a duplicate serial or a database error is
    // reported and keeps it open.
    void store(const QString& serial, const QString& version, const QString& address);

    NetController* controller;
    BomOrganization* organization;
};
