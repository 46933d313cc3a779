#pragma once

#include "devicewidget.h"

class OrgNumbersWidget;
class QLineEdit;

// "Реквизиты организации": the organisation block. Fills the organisation INN into the
// shared context for the registration-number check.
class OrgTab53 : public DeviceWidget
{
    Q_OBJECT

public:
    OrgTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;
    void fillContext(ValidationContext& ctx) override;

    // A long text as the device keeps it on one line: control characters become blanks.
    static QString singleLine(const QString& text);
    // The bands of 24 characters (start, length) that editTextChanged marks alternately.
    static QList<QPair<int, int>> bands(int length);

    OrgNumbersWidget* numbersWidget;
    QLineEdit* nameEdit;
    QLineEdit* addressEdit;
    QLineEdit* placeEdit;
    QLineEdit* emailEdit;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;

private slots:
    void editTextChanged(QString text);
};
