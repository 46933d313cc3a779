#pragma once

#include <QStyledItemDelegate>

// A password cell: the editor echoes the text masked and takes at most maxLength characters.
// The cell itself shows what the model gives for display (a mask).
class PasswordItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    PasswordItemDelegate(int maxLength, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    int maxLength;
};
