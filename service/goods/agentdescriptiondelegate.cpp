/*
 * Draws an agent's labelled details as rich text in one column. detailsHtml builds the text, and
 * layOut loads it into the one shared document. paint and sizeHint each refill that document for
 * their own index before using it, so nothing carries over from the previous cell.
 */
#include "agentdescriptiondelegate.h"

#include <QPainter>

AgentDescriptionDelegate::AgentDescriptionDelegate(int descriptionColumn, const QMap<int, QString>& labels,
                                                   QObject* parent)
    : QStyledItemDelegate(parent), descriptionColumn(descriptionColumn), labels(labels)
{
}

QString AgentDescriptionDelegate::detailsHtml(const QModelIndex& index) const
{
    QStringList parts;
    // Labels come in ascending column order because the map is keyed by column; an empty cell adds
    // no line.
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const QString text = index.sibling(index.row(), it.key()).data(Qt::DisplayRole).toString();
        if (!text.isEmpty())
            parts << QStringLiteral("<font color=\"#3344ff\">%1:  </font>%2")
                         .arg(it.value().toHtmlEscaped(), text.toHtmlEscaped());
    }
    return parts.join(QStringLiteral("<br>"));
}

void AgentDescriptionDelegate::layOut(const QModelIndex& index) const
{
    document.setHtml(detailsHtml(index));
    // The unbounded width lets idealWidth measure the lines unwrapped; narrowing the document to
    // that width then makes its size the text's natural size.
    document.setTextWidth(16777215);
    document.setTextWidth(document.idealWidth());
}

void AgentDescriptionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    if (index.column() != descriptionColumn || !index.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    layOut(index);
    painter->save();
    painter->translate(option.rect.topLeft());
    document.drawContents(painter);
    painter->restore();
}

QSize AgentDescriptionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    // Every valid index, whatever its column, is given the size of its row's details.
    layOut(index);
    return document.size().toSize();
}
