/*
 * Maps model values to list positions by subtracting the offset, and back by adding it.
 */
#include "comboboxitemdelegate.h"

#include <QComboBox>

ComboBoxItemDelegate::ComboBoxItemDelegate(const QStringList& items, int offset, bool showText, QObject* parent)
    : ChoiceItemDelegate(parent), items(items), offset(offset), showText(showText)
{
}

// The default has no items and offset 0, so positionOf then always gives -1.
ComboBoxItemDelegate::ComboBoxItemDelegate(QObject* parent) : ChoiceItemDelegate(parent), offset(0), showText(false) {}

void ComboBoxItemDelegate::addItems(QComboBox* combo) const
{
    combo->addItems(items);
}

int ComboBoxItemDelegate::positionOf(const QComboBox* combo, const QVariant& value) const
{
    Q_UNUSED(combo)
    const int position = value.toInt() - offset;
    // With offset 1 and three items, value 1 is position 0; value 4 is out of range and gives -1.
    return position >= 0 && position < items.size() ? position : -1;
}

QVariant ComboBoxItemDelegate::valueAt(const QComboBox* combo, int position) const
{
    Q_UNUSED(combo)
    return position + offset;
}

QString ComboBoxItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // Without showText, the raw value is shown as the base delegate formats it.
    if (!showText)
        return QStyledItemDelegate::displayText(value, locale);
    const int position = value.toInt() - offset;
    // A value outside the list shows as empty text.
    return position >= 0 && position < items.size() ? items.at(position) : QString();
}
