/*
 * Keeps a bottom-only dock whose list widget holds the issue items. Items are appended at the end
 * through addIssue. issueCount scans the whole list on every call. A double-click on a row calls
 * show() on that row's item.
 */
#include "issuewidget.h"

#include "issueitem.h"

#include <QListWidget>

IssueWidget::IssueWidget(QWidget* parent) : QDockWidget(parent), list(new QListWidget(this))
{
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setWindowTitle(QStringLiteral("Проблемы"));
    setWidget(list);
    connect(list, &QListWidget::doubleClicked, this, &IssueWidget::showIssue);
}

void IssueWidget::addIssue(IssueItem* item)
{
    list->insertItem(list->count(), item);
}

int IssueWidget::issueCount(int level) const
{
    int count = 0;
    for (int i = 0; i < list->count(); ++i) {
        // Only issue items are ever added; anything else is not counted.
        const auto* item = dynamic_cast<const IssueItem*>(list->item(i));
        if (item && item->level == level)
            ++count;
    }
    return count;
}

void IssueWidget::showIssue(QModelIndex index)
{
    // The clicked index only supplies a row number; a row that holds no IssueItem is ignored.
    if (auto* item = dynamic_cast<IssueItem*>(list->item(index.row())))
        item->show();
}
