/*
 * Edits a taxpayer number in a line edit that has a digits-only validator. The text is written to
 * the model only when checkInnRu or checkInnKz accepts its Latin-1 bytes. Otherwise the cell keeps
 * its old value.
 */
#include "innitemdelegate.h"

#include "inncheck.h"
#include "itemdelegatesupport.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

// A complete value is exactly 10 or 12 digits; shorter runs of digits are only intermediate states
// while typing.
InnItemDelegate::InnItemDelegate(bool allowEmpty, QObject* parent)
    : QStyledItemDelegate(parent),
      allowEmpty(allowEmpty),
      validator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("^\\d{10}$|^\\d{12}$")), this))
{
}

QWidget* InnItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return itemdelegates::createLineEdit(parent, validator, 12);
}

void InnItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    itemdelegates::setLineEditData(editor, index);
}

void InnItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const
{
    // Either country's rule: the tables do not know which country the number is of.
    const QString text = itemdelegates::lineEditText(editor);
    // The checks take a C string. With allowEmpty, an empty edit clears the cell as soon as either
    // check accepts it.
    const QByteArray latin = text.toLatin1();
    if (checkInnRu(latin.constData(), allowEmpty) || checkInnKz(latin.constData(), allowEmpty))
        model->setData(index, text, Qt::EditRole);
}

void InnItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}
