#include "barcodeitemdelegate.h"

#include "common/checks.h"

BarcodeItemDelegate::BarcodeItemDelegate(int maxLength, bool allowEmpty, QObject* parent)
    : LineEditItemDelegate(qMin(maxLength, 14), parent), allowEmpty(allowEmpty)
{
    setPattern(QStringLiteral("^$|^\\d{8}$|^\\d{12}$|^\\d{13}$|^\\d{14}$"));
}

void BarcodeItemDelegate::writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const
{
    // The check digit decides. A refused code is dropped silently: the issue list reports
    // problems, not the editor.
    if (isValidBarcode(text, allowEmpty))
        model->setData(index, text, Qt::EditRole);
}
