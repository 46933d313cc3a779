#pragma once

#include "devicewidget.h"

#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

// One printed text block of the receipt: six lines of 22 characters in a fixed-pitch font,
// so that the lines look as they come out on the paper.
class DesignTextWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int LineCount = 6;
    static constexpr int LineLength = 22;

    explicit DesignTextWidget(const QString& title, QWidget* parent = nullptr);

    // The six lines, first to last, empty ones included.
    QStringList lines() const;
    // Line i from element i (cut to the line length); lines past the list's end are cleared,
    // elements past the sixth are ignored.
    void setLines(const QStringList& lines);

    QList<QLineEdit*> edits;
};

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
