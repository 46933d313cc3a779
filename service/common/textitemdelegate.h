/*
 * Declares the free-text cell delegate. It keeps the length limit and the empty-text rule it was
 * built with.
 */
#pragma once

#include <QStyledItemDelegate>


// Free text up to a maximum length; an empty text is refused unless allowed.
class TextItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TextItemDelegate(int maxLength, bool allowEmpty, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    // This is passed unchanged to each editor it creates.
    int maxLength;
    // When false, an empty commit writes nothing to the model.
    bool allowEmpty;
};
