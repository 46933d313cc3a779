#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>

class QLabel;

// Shows the fiscal drive's state as the operations page received it.
class FdStateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FdStateDialog(QWidget* parent = nullptr);

    // Fills the value labels from the JSON reply of the fiscal-drive state query.
    void setState(const QByteArray& reply);

    // The value labels in row order.
    QList<QLabel*> valueLabels() const { return values; }

private:
    QList<QLabel*> values;
};
