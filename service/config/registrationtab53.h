#pragma once

#include "devicewidget.h"

class QLabel;
class QToolButton;

// "Регистрационные данные": the serial, registration and fiscal drive numbers, read-only,
// and the buttons that start a registration or the expert editor. Stores nothing.
class RegistrationTab53 : public DeviceWidget
{
    Q_OBJECT

public:
    RegistrationTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;

    QLabel* serialCaption;
    QLabel* regNumberCaption;
    QLabel* fdSerialCaption;
    QLabel* serialLabel;
    QLabel* regNumberLabel;
    QLabel* fdSerialLabel;
    QToolButton* registerButton;
    QToolButton* expertButton;

signals:
    void registerDevice();
    void editRegistration();

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;
};
