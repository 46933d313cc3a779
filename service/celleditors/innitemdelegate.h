#pragma once

#include "lineedititemdelegate.h"

// A taxpayer number; written when the Russian INN or the Kazakh IIN/BIN check accepts it.
class InnItemDelegate : public LineEditItemDelegate
{
    Q_OBJECT

public:
    explicit InnItemDelegate(bool allowEmpty, QObject* parent = nullptr);

protected:
    void writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const override;

private:
    bool allowEmpty;
};
