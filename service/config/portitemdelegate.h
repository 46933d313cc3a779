#pragma once

#include <QStyledItemDelegate>

// A TCP port, 0 to 65535: the device keeps ports in 16 bits.
class PortItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
