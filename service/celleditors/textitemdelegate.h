#pragma once

#include "lineedititemdelegate.h"

// Free text up to a maximum length; an empty text is refused unless allowed.
class TextItemDelegate : public LineEditItemDelegate
{
    Q_OBJECT

public:
    TextItemDelegate(int maxLength, bool allowEmpty, QObject* parent = nullptr);

protected:
    void writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const override;

private:
    bool allowEmpty;
};
