#pragma once

#include "devicewidget.h"

class CfgPaymentBox;
class CfgPrintBox;
class CfgPrinterBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class ScannerWidget;
class TradeRulesBox;

// "Конфигурация": the general settings block (keyboard, display, trade modes, payment
// kinds, trade limits, print options, printer, scanner, vending-machine printer number).
class ConfigTab53 : public DeviceWidget
{
    Q_OBJECT

public:
    ConfigTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;
    void repair(const ValidationContext& ctx) override;
    // A trade limit that is no amount the block can hold, a weight prefix no weighted
    // barcode has.
    bool checkStorable(IssueWidget* issues) override;

    QSpinBox* sensitivitySpin;
    QSpinBox* powerOffSpin;
    QComboBox* displayModeCombo;
    QComboBox* mainModeCombo;
    QCheckBox* keySoundCheck;
    QCheckBox* saleModeCheck;
    QCheckBox* purchaseModeCheck;
    QLineEdit* vendingNumberEdit;
    CfgPaymentBox* paymentBox;
    CfgPrintBox* printBox;
    CfgPrinterBox* printerBox;
    ScannerWidget* scannerBox;
    TradeRulesBox* tradeRulesBox;
    QStackedWidget* pageStack;
    QWidget* tradePage;
    QWidget* peripheralPage;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;

private slots:
    void saleModeChanged(bool on);
    void purchaseModeChanged(bool on);
    void showPeripheralConfig();
    void showTradeConfig();
};
