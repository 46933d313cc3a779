#pragma once

#include "devicewidget.h"

class CrptWidget;
class OfdRegWidget;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Настройки ОФД": how the device reaches its OFD, the operator's registration data and, on
// models that have them, the marking (OISM) and OKP servers. Fills whether an OFD operator
// is set into the shared context.
class OfdTab53 : public DeviceWidget
{
    Q_OBJECT

public:
    OfdTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;
    void fillContext(ValidationContext& ctx) override;
    void repair(const ValidationContext& ctx) override;

    QLineEdit* ofdAddressEdit;
    QSpinBox* ofdPortSpin;
    QSpinBox* ofdTimerSpin;
    QSpinBox* fnTimerSpin;
    OfdRegWidget* regWidget;
    // Only on models with the marking-server settings.
    CrptWidget* crptWidget = nullptr;
    QPushButton* ofdButton;
    QPushButton* oismButton = nullptr;
    QPushButton* okpButton = nullptr;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;

public slots:
    // A picked directory row into the page; an id that cannot be read changes nothing.
    void onSelectOfd(int id);
    void onSelectOism(int id);
    void onSelectOkp(int id);

private slots:
    void selectOfd();
    void selectOism();
    void selectOkp();
};
