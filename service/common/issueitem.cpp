#include "issueitem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>

namespace {

// Scrolls the cell into the middle of the view, makes it current and focuses the view; a
// cell that no longer exists (the table shrank after the check) is left alone.
void showCell(QAbstractItemView* view, int row, int column)
{
    if (!view || !view->model())
        return;
    QAbstractItemModel* model = view->model();
    QModelIndex index = model->index(row, column);
    // A table that loads its rows as they are scrolled to may not have loaded this one yet.
    while (!index.isValid() && row >= model->rowCount() && model->canFetchMore(QModelIndex())) {
        model->fetchMore(QModelIndex());
        index = model->index(row, column);
    }
    if (!index.isValid())
        return;
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    view->setCurrentIndex(index);
    view->setFocus(Qt::OtherFocusReason);
}

} // namespace

IssueItem::IssueItem(int level, QListWidget* list) : QListWidgetItem(list, QListWidgetItem::Type), level(level) {}

IssueItem::IssueItem(const QString& text, int level, QListWidget* list)
    : QListWidgetItem(text, list, QListWidgetItem::Type), level(level)
{
}

QVariant IssueItem::data(int role) const
{
    if (role == Qt::DecorationRole) {
        QStyle::StandardPixmap pixmap;
        switch (level) {
        case IssueInformation:
            pixmap = QStyle::SP_MessageBoxInformation;
            break;
        case IssueWarning:
            pixmap = QStyle::SP_MessageBoxWarning;
            break;
        case IssueCritical:
            pixmap = QStyle::SP_MessageBoxCritical;
            break;
        default:
            return QVariant();
        }
        return QIcon(QApplication::style()->standardPixmap(pixmap));
    }
    return QListWidgetItem::data(role);
}

GoodsIssueItem::GoodsIssueItem(QAbstractItemView* view, int row, int column, int level, QListWidget* list)
    : IssueItem(level, list), view(view), row(row), column(column)
{
}

GoodsIssueItem::GoodsIssueItem(QAbstractItemView* view, int row, int column, const QString& text, int level,
                               QListWidget* list)
    : IssueItem(text, level, list), view(view), row(row), column(column)
{
}

void GoodsIssueItem::show()
{
    showCell(view, row, column);
}

DeviceIssueItem::DeviceIssueItem(QTabWidget* tabs, QWidget* page, QWidget* field, int level, QListWidget* list)
    : IssueItem(level, list), tabs(tabs), page(page), field(field), view(nullptr), row(-1), column(-1)
{
}

DeviceIssueItem::DeviceIssueItem(QTabWidget* tabs, QWidget* page, QWidget* field, const QString& text, int level,
                                 QListWidget* list)
    : IssueItem(text, level, list), tabs(tabs), page(page), field(field), view(nullptr), row(-1), column(-1)
{
}

DeviceIssueItem::DeviceIssueItem(QTabWidget* tabs, QWidget* page, QAbstractItemView* view, int row, int column,
                                 int level, QListWidget* list)
    : IssueItem(level, list), tabs(tabs), page(page), field(nullptr), view(view), row(row), column(column)
{
}

DeviceIssueItem::DeviceIssueItem(QTabWidget* tabs, QWidget* page, QAbstractItemView* view, int row, int column,
                                 const QString& text, int level, QListWidget* list)
    : IssueItem(text, level, list), tabs(tabs), page(page), field(nullptr), view(view), row(row), column(column)
{
}

void DeviceIssueItem::show()
{
    if (tabs && page)
        tabs->setCurrentWidget(page);
    // A field on a half of the page that is not shown (a page of a stack) is shown first:
    // a hidden field takes no focus.
    for (QWidget* w = field; w && w != page; w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            stack->setCurrentWidget(w);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
    if (view)
        showCell(view, row, column);
}
