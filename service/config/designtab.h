#pragma once

#include "designtextwidget.h"
#include "devicewidget.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

// "Дизайн чека": the receipt header and footer and, on models that print it, the footer QR
// code.
class DesignTab : public DeviceWidget
{
    Q_OBJECT

public:
    DesignTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;

    DesignTextWidget* headerWidget;
    DesignTextWidget* footerWidget;
    // The QR controls exist only on models with the receipt QR code.
    QGroupBox* qrGroup = nullptr;
    QCheckBox* qrPrintCheck = nullptr;
    QSpinBox* qrSizeSpin = nullptr;
    QLineEdit* qrTextEdit = nullptr;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;
};
