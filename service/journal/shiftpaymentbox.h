#pragma once

#include <QWidget>

#include <memory>

class BomConfig;
class QLabel;

// The five payment sums of one operation of a shift. The rows follow the device's country:
// a Kazakh device pays by card and in containers and knows no prepayment, so its prepay row
// is left out (the label stays, hidden).
class ShiftPaymentBox : public QWidget
{
    Q_OBJECT

public:
    enum Kind { Cash, Credit, Postpay, Prepay, Other, KindCount };

    ShiftPaymentBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~ShiftPaymentBox() override;

    void setPayments(double cash, double credit, double postpay, double prepay, double other);

    QLabel* label(Kind kind) const { return labels[kind]; }

private:
    std::unique_ptr<BomConfig> bomConfig;
    QLabel* labels[KindCount] = {};
};
