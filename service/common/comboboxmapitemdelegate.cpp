/*
 * Edits a cell that holds an unsigned code through a combo box of named codes. Each entry carries
 * its code as item data, so setEditorData finds the row by code and setModelData writes the
 * current row's code back. The cell shows the code's name.
 */
#include "comboboxmapitemdelegate.h"

#include "itemdelegatesupport.h"

#include <QComboBox>

ComboBoxMapItemDelegate::ComboBoxMapItemDelegate(const QMap<uint, QString>& items, QObject* parent)
    : QStyledItemDelegate(parent), items(items)
{
}

ComboBoxMapItemDelegate::ComboBoxMapItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* ComboBoxMapItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* combo = new QComboBox(parent);
    // QMap iterates in ascending key order, so the list is sorted by code, not by name.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        combo->addItem(it.value(), it.key());
    return combo;
}

void ComboBoxMapItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    // A code missing from the map makes findData return -1, leaving no entry selected.
    itemdelegates::selectAndPopUp(editor, combo->findData(index.data(Qt::EditRole).toUInt()));
}

void ComboBoxMapItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo && combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(Qt::UserRole).toUInt(), Qt::EditRole);
}

void ComboBoxMapItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}

QString ComboBoxMapItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // The value goes through toInt and then a cast to uint for the lookup; an unknown code
    // displays as an empty text.
    Q_UNUSED(locale)
    return items.value(uint(value.toInt()));
}
