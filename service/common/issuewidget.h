#pragma once

#include <QDockWidget>
#include <QModelIndex>

class IssueItem;
class QListWidget;

// The "Проблемы" dock at the bottom of a configuration or goods window: the issues of the
// last validation pass; a double-click leads to the offending field or cell.
class IssueWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit IssueWidget(QWidget* parent = nullptr);

    // Appends the item; the list takes ownership.
    void addIssue(IssueItem* item);
    // The number of listed issues of exactly this level.
    int issueCount(int level) const;

    QListWidget* list;

private slots:
    void showIssue(QModelIndex index);
};
