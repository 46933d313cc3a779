/*
 * Edits a floating-point cell with a spin box limited to minimum..maximum and to decimals places.
 * The value goes through roundHalfAway to that many places when the editor is filled, when it is
 * written back and when it is displayed.
 */
#include "doubleitemdelegate.h"

#include "model/amount.h"

#include <QDoubleSpinBox>

DoubleItemDelegate::DoubleItemDelegate(double minimum, double maximum, int decimals, QObject* parent)
    : QStyledItemDelegate(parent), minimum(minimum), maximum(maximum), decimals(decimals)
{
}

QWidget* DoubleItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* spin = new QDoubleSpinBox(parent);
    spin->setDecimals(decimals);
    spin->setRange(minimum, maximum);
    return spin;
}

void DoubleItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
        spin->setValue(roundHalfAway(index.data(Qt::EditRole).toDouble(), decimals));
}

void DoubleItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        // Commits text that is still being typed, so the value read next matches what the user
        // sees.
        spin->interpretText();
        model->setData(index, roundHalfAway(spin->value(), decimals), Qt::EditRole);
    }
}

void DoubleItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}

QString DoubleItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // The locale is ignored: the text always has a dot and exactly decimals digits after it, for
    // example two digits with 2 decimals.
    Q_UNUSED(locale)
    return QString::number(roundHalfAway(value.toDouble(), decimals), 'f', decimals);
}
