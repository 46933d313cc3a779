#pragma once

#include <QStyledItemDelegate>

// Paints a cell's display text as rich text, so that a model can put a link
// (<a href="target">caption</a>) into a table cell. ActionTableView asks the delegate where
// the link lies; both lay the text out the same way, so what is hit is what is drawn.
class ActionItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ActionItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The target of the link at pos (relative to the cell's top-left corner) in html as
    // paint() lays it out; empty when there is none.
    QString anchorAt(const QString& html, const QPoint& pos) const;
};
