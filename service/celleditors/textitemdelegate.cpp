/*
 * Writes the committed text as it is, except an empty text when empty is not allowed.
 */
#include "textitemdelegate.h"

TextItemDelegate::TextItemDelegate(int maxLength, bool allowEmpty, QObject* parent)
    : LineEditItemDelegate(maxLength, parent), allowEmpty(allowEmpty)
{
}

void TextItemDelegate::writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const
{
    // A refused empty text leaves the cell's old value.
    if (text.isEmpty() && !allowEmpty)
        return;
    model->setData(index, text, Qt::EditRole);
}
