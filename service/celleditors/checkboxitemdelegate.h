#pragma once

#include <QStyledItemDelegate>

// A centred check box drawn from the cell's value; a click on it or Space toggles the
// check state of a user-checkable cell.
class CheckBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CheckBoxItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The indicator's rectangle, centred in the cell.
    static QRect indicatorRect(const QRect& cell);
};
