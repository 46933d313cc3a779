/*
 * Edits a barcode cell with a line edit limited by length and a digits-only validator, and writes
 * the text to the model only when isValidBarcode accepts its check digit.
 */
#include "barcodeitemdelegate.h"

#include "checks.h"
#include "itemdelegatesupport.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

// Lengths above 14 are cut down, so a request for 20 gives 14. The pattern accepts an empty text
// or exactly 8, 12, 13 or 14 digits.
BarcodeItemDelegate::BarcodeItemDelegate(int maxLength, bool allowEmpty, QObject* parent)
    : QStyledItemDelegate(parent),
      allowEmpty(allowEmpty),
      maxLength(qMin(maxLength, 14)),
      validator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("^$|^\\d{8}$|^\\d{12}$|^\\d{13}$|^\\d{14}$")), this))
{
}

QWidget* BarcodeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return itemdelegates::createLineEdit(parent, validator, maxLength);
}

void BarcodeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    itemdelegates::setLineEditData(editor, index);
}

void BarcodeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
    // The validator only limits typing; the check digit decides. A refused code is dropped
    // silently: the issue list reports problems, not the editor.
    const QString text = itemdelegates::lineEditText(editor);
    if (isValidBarcode(text, allowEmpty))
        model->setData(index, text, Qt::EditRole);
}

void BarcodeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The editor covers the cell's rectangle exactly.
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}
