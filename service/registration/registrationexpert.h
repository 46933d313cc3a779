#pragma once

#include "model/registrationdata.h"
#include "net/netcontroller.h"

#include <QDialog>
#include <QString>

#include <memory>

class BomConfig;
class IconLabel;
class QLabel;
class QLineEdit;
class QPushButton;

// Rewrites the registration number and the fiscal-drive number kept in the device, without
// a registration. Russian devices check the registration number first; the Kazakh variant
// writes without a check and calls the second number "ИНМ".
class RegistrationExpert : public QDialog
{
    Q_OBJECT

public:
    RegistrationExpert(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~RegistrationExpert() override;

    // inn: the organisation INN as edited; storedInn: the one the device holds.
    void setData(qint64 deviceId, const QString& serial, const QString& inn, const QString& storedInn,
                 const RegistrationData& registration, const QString& address);

    QLineEdit* regNumberEdit() const { return regNumber; }
    QLineEdit* fdNumberEdit() const { return fdNumber; }
    QLabel* serialLabel() const { return serial; }
    IconLabel* innLabel() const { return inn; }
    QLabel* fdNumberCaption() const { return fdCaption; }
    QPushButton* writeButton() const { return write; }

    // How long the device may stay silent after the request before the attempt fails.
    int replyTimeoutMs;

private slots:
    void validate();

private:
    std::unique_ptr<BomConfig> config;
    NetController controller;
    QLineEdit* regNumber;
    QLineEdit* fdNumber;
    QLabel* serial;
    IconLabel* inn;
    QLabel* fdCaption;
    QPushButton* write;
};
