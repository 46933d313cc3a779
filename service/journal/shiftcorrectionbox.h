#pragma once

#include <QWidget>

class QLabel;

// The corrections of a shift: made independently, made by order, and their total; the shift
// window writes the three labels.
class ShiftCorrectionBox : public QWidget
{
    Q_OBJECT

public:
    explicit ShiftCorrectionBox(QWidget* parent = nullptr);
    ~ShiftCorrectionBox() override;

    QLabel* countLabel() const { return count; }
    QLabel* orderCountLabel() const { return orderCount; }
    QLabel* totalLabel() const { return total; }

private:
    QLabel* count;
    QLabel* orderCount;
    QLabel* total;
};
