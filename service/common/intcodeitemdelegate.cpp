/*
 * Edits an internal code as one to five digits in a line edit and writes it as text. When the
 * model refuses the new value, the previous one is written back.
 */
#include "intcodeitemdelegate.h"

#include "itemdelegatesupport.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

// The pattern lets leading zeros through, so "00042" is accepted as typed.
IntcodeItemDelegate::IntcodeItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      validator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{1,5}$")), this))
{
}

QWidget* IntcodeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return itemdelegates::createLineEdit(parent, validator, 0);
}

void IntcodeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    itemdelegates::setLineEditData(editor, index);
}

void IntcodeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
    // A table that refuses the new code (a repeated key in the database) gets its old one
    // back instead of a half-edited row.
    const QString previous = index.data(Qt::EditRole).toString();
    // The result of the restoring write is not checked, so a refusal of the old value goes
    // unreported.
    if (!model->setData(index, itemdelegates::lineEditText(editor), Qt::EditRole))
        model->setData(index, previous, Qt::EditRole);
}

void IntcodeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}
