/*
 * Edits an integer cell through a combo box of fixed texts. The cell holds the item's position
 * plus offset: setEditorData subtracts the offset to choose a row, and setModelData adds it back.
 * With showText the cell shows the item's text; without it, the plain number.
 */
#include "comboboxitemdelegate.h"

#include "itemdelegatesupport.h"

#include <QComboBox>

ComboBoxItemDelegate::ComboBoxItemDelegate(const QStringList& items, int offset, bool showText,
                                           QObject* parent)
    : QStyledItemDelegate(parent), items(items), offset(offset), showText(showText)
{
}

ComboBoxItemDelegate::ComboBoxItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), offset(0), showText(false)
{
}

QWidget* ComboBoxItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* combo = new QComboBox(parent);
    // Items are added in list order, so a combo row equals its index in items.
    combo->addItems(items);
    return combo;
}

void ComboBoxItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // With offset 1 and a stored 3, row 2 is selected. A stored 0, or a value past the list,
    // selects nothing (-1).
    const int position = index.data(Qt::EditRole).toInt() - offset;
    itemdelegates::selectAndPopUp(editor, position >= 0 && position < items.size() ? position : -1);
}

void ComboBoxItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const
{
    // A list closed without a choice leaves the cell as it was.
    const int position = itemdelegates::currentIndex(editor);
    if (position >= 0)
        model->setData(index, position + offset, Qt::EditRole);
}

void ComboBoxItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}

QString ComboBoxItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (!showText)
        return QStyledItemDelegate::displayText(value, locale);
    const int position = value.toInt() - offset;
    // A value outside the list shows as an empty text rather than its number.
    return position >= 0 && position < items.size() ? items.at(position) : QString();
}
