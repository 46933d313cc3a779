#include "doubleitemdelegate.h"

#include "model/amount.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// The editor of a cell that knows whether the user changed it. A value the editor cannot
// show as it stands (beyond its range, or with more decimals) is shown clamped or rounded;
// a cell opened and left untouched must keep the value itself, not what the editor made of
// it.
class AmountSpinBox : public QDoubleSpinBox
{
public:
    explicit AmountSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
    {
        connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { changed = true; });
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { changed = true; });
    }

    // Shows the cell's value; nothing changed yet.
    void showValue(double value)
    {
        const QSignalBlocker quiet(this);
        setValue(value);
        changed = false;
    }

    bool changed = false;
};

} // namespace

DoubleItemDelegate::DoubleItemDelegate(double minimum, double maximum, int decimals, QObject* parent)
    : QStyledItemDelegate(parent), minimum(minimum), maximum(maximum), decimals(decimals)
{
}

QWidget* DoubleItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* spin = new AmountSpinBox(parent);
    spin->setDecimals(decimals);
    spin->setRange(minimum, maximum);
    return spin;
}

void DoubleItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* spin = dynamic_cast<AmountSpinBox*>(editor))
        spin->showValue(roundHalfAway(index.data(Qt::EditRole).toDouble(), decimals));
}

void DoubleItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* spin = dynamic_cast<AmountSpinBox*>(editor);
    if (!spin || !spin->changed)
        return;
    spin->interpretText();
    model->setData(index, roundHalfAway(spin->value(), decimals), Qt::EditRole);
}

void DoubleItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}

QString DoubleItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    Q_UNUSED(locale)
    return QString::number(roundHalfAway(value.toDouble(), decimals), 'f', decimals);
}
