#pragma once

#include "celleditors/lineedititemdelegate.h"

// A password cell: the editor echoes the text masked and takes at most maxLength characters.
// The cell itself shows what the model gives for display (a mask).
class PasswordItemDelegate : public LineEditItemDelegate
{
    Q_OBJECT

public:
    PasswordItemDelegate(int maxLength, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const override;
};
