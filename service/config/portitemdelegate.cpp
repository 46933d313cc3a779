/*
 * Edits port cells with a frameless spin box limited to 0 to 65535.
 */
#include "portitemdelegate.h"

#include <QSpinBox>

QWidget* PortItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* spin = new QSpinBox(parent);
    spin->setFrame(false);
    spin->setRange(0, 65535);
    return spin;
}
