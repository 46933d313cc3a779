#pragma once

#include <QStyledItemDelegate>

class QRegularExpressionValidator;

// An internal goods code of one to five digits; a model that refuses it keeps the old one.
class IntcodeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit IntcodeItemDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    QRegularExpressionValidator* validator;
};
