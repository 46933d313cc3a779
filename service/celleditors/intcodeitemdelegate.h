#pragma once

#include "lineedititemdelegate.h"

// An internal goods code of one to five digits; a model that refuses it keeps the old one.
class IntcodeItemDelegate : public LineEditItemDelegate
{
    Q_OBJECT

public:
    explicit IntcodeItemDelegate(QObject* parent = nullptr);

protected:
    void writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const override;
};
