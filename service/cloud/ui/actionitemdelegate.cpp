#include "actionitemdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

ActionItemDelegate::ActionItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ActionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem filled = option;
    initStyleOption(&filled, index);

    painter->save();
    // Document defaults (font, margin, no wrapping width): anchorAt() lays the text out
    // the same way.
    QTextDocument document;
    document.setHtml(filled.text);

    // The panel (background, selection, focus) as for any cell, without the plain text.
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);

    const QRect& rect = option.rect;
    painter->translate(rect.topLeft());
    document.drawContents(painter, QRectF(0, 0, rect.width(), rect.height()));
    painter->restore();
}

QString ActionItemDelegate::anchorAt(const QString& html, const QPoint& pos) const
{
    QTextDocument document;
    document.setHtml(html);
    return document.documentLayout()->anchorAt(QPointF(pos));
}
