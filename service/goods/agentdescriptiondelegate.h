#pragma once

#include <QMap>
#include <QStyledItemDelegate>
#include <QTextDocument>

// The agent's details in one cell: every non-empty labelled column of the row as a line
// "label:  text", the label in blue.
class AgentDescriptionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    AgentDescriptionDelegate(int descriptionColumn, const QMap<int, QString>& labels, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The rich text of the row's details.
    QString detailsHtml(const QModelIndex& index) const;

private:
    void layOut(const QModelIndex& index) const;

    int descriptionColumn;
    QMap<int, QString> labels;
    mutable QTextDocument document;
};
