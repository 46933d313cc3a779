/*
 * Lists named codes in a combo box whose item data is the code, so positions are found and read
 * back through that data rather than by index arithmetic.
 */
#include "comboboxmapitemdelegate.h"

#include <QComboBox>

ComboBoxMapItemDelegate::ComboBoxMapItemDelegate(const QMap<uint, QString>& items, QObject* parent)
    : ChoiceItemDelegate(parent), items(items)
{
}

ComboBoxMapItemDelegate::ComboBoxMapItemDelegate(QObject* parent) : ChoiceItemDelegate(parent) {}

// Each item carries its code as its data, in ascending code order.
void ComboBoxMapItemDelegate::addItems(QComboBox* combo) const
{
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        combo->addItem(it.value(), it.key());
}

int ComboBoxMapItemDelegate::positionOf(const QComboBox* combo, const QVariant& value) const
{
    // A code not in the map gives -1, which leaves no current item.
    return combo->findData(value.toUInt());
}

QVariant ComboBoxMapItemDelegate::valueAt(const QComboBox* combo, int position) const
{
    // Reads back the code that addItems stored as the item's data.
    return combo->itemData(position, Qt::UserRole).toUInt();
}

QString ComboBoxMapItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    Q_UNUSED(locale)
    return items.value(uint(value.toInt()));
}
