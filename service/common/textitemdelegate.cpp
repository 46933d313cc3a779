/*
 * Edits a cell as one line of text limited to maxLength. Empty text is committed only when
 * allowEmpty is set. The editor covers the cell rectangle.
 */
#include "textitemdelegate.h"

#include "itemdelegatesupport.h"

TextItemDelegate::TextItemDelegate(int maxLength, bool allowEmpty, QObject* parent)
    : QStyledItemDelegate(parent), maxLength(maxLength), allowEmpty(allowEmpty)
{
}

QWidget* TextItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return itemdelegates::createLineEdit(parent, nullptr, maxLength);
}

void TextItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    itemdelegates::setLineEditData(editor, index);
}

void TextItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    const QString text = itemdelegates::lineEditText(editor);
    // A refused empty commit leaves the cell with its old value rather than clearing it.
    if (text.isEmpty() && !allowEmpty)
        return;
    model->setData(index, text, Qt::EditRole);
}

void TextItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}
