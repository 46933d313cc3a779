#pragma once

#include <QWidget>

class QLabel;

// The count and the total of one operation of a shift ("Всего:", "Сумма:"); the shift window
// writes the two labels.
class ShiftTotalBox : public QWidget
{
    Q_OBJECT

public:
    explicit ShiftTotalBox(QWidget* parent = nullptr);
    ~ShiftTotalBox() override;

    QLabel* countLabel() const { return count; }
    QLabel* totalLabel() const { return total; }

private:
    QLabel* count;
    QLabel* total;
};
