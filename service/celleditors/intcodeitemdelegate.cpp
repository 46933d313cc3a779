#include "intcodeitemdelegate.h"

IntcodeItemDelegate::IntcodeItemDelegate(QObject* parent) : LineEditItemDelegate(0, parent)
{
    setPattern(QStringLiteral("^\\d{1,5}$"));
}

void IntcodeItemDelegate::writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const
{
    // A table that refuses the new code (a repeated key in the database) gets its old one
    // back instead of a half-edited row.
    const QString previous = index.data(Qt::EditRole).toString();
    if (!model->setData(index, text, Qt::EditRole))
        model->setData(index, previous, Qt::EditRole);
}
