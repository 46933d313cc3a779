/*
 * Makes a table cell's editor mask its input, and writes the typed value to the model's edit role
 * as it stands.
 */
#include "passworditemdelegate.h"

#include <QLineEdit>

PasswordItemDelegate::PasswordItemDelegate(int maxLength, QObject* parent) : LineEditItemDelegate(maxLength, parent) {}

QWidget* PasswordItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // The base creates the line edit with the length limit; only the echo mode is added.
    auto* edit = static_cast<QLineEdit*>(LineEditItemDelegate::createEditor(parent, option, index));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void PasswordItemDelegate::writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const
{
    model->setData(index, text, Qt::EditRole);
}
