#pragma once

#include "net/netcontroller.h"

#include <QDialog>
#include <QString>

class QDateTimeEdit;
class QLabel;

// Reads the device clock and sets it. The device keeps its local wall-clock time without a
// zone, so the edit works in UTC: what it shows is what the device gets.
class DateTimeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DateTimeDialog(QWidget* parent = nullptr);

    // Points the controller at the device, shows "не установлено" as the device time and
    // puts the computer's current wall-clock time in the edit.
    void setDevice(const QString& address, const QString& serial);

private slots:
    void loadDateTime();
    void validate();

private:
    QDateTimeEdit* dateTimeEdit = nullptr;
    QLabel* deviceTime = nullptr;
    NetController controller;
};
