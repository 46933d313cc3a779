#pragma once

#include "lineedititemdelegate.h"

// A GS1 barcode; only a code with a correct check digit is written.
class BarcodeItemDelegate : public LineEditItemDelegate
{
    Q_OBJECT

public:
    // maxLength is at most 14.
    BarcodeItemDelegate(int maxLength, bool allowEmpty, QObject* parent = nullptr);

protected:
    void writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const override;

private:
    bool allowEmpty;
};
