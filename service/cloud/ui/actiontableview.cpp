#include "actiontableview.h"

#include "actionitemdelegate.h"

#include <QGuiApplication>
#include <QMouseEvent>

ActionTableView::ActionTableView(QWidget* parent) : QTableView(parent)
{
    // Pointer moves arrive with no button held, so the cursor can follow the links.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

ActionTableView::~ActionTableView()
{
    // The pointing hand is application-wide: it must not outlive the view.
    setHoveredLink(QString());
}

QString ActionTableView::anchorAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (index.row() < 0 || index.column() < 0 || !model())
        return QString();
    auto* delegate = qobject_cast<ActionItemDelegate*>(itemDelegate(index));
    if (!delegate)
        return QString();
    const QRect rect = visualRect(index);
    const QString html = model()->data(index, Qt::DisplayRole).toString();
    return delegate->anchorAt(html, pos - rect.topLeft());
}

void ActionTableView::setHoveredLink(const QString& link)
{
    if (hoveredLink == link)
        return;
    const bool wasOverLink = !hoveredLink.isEmpty();
    hoveredLink = link;
    if (!link.isEmpty()) {
        // One override per stay over links: moving from one link straight to another keeps
        // the hand without stacking another cursor that a single restore would leave behind.
        if (!wasOverLink)
            QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        emit linkHovered(link);
    } else {
        QGuiApplication::restoreOverrideCursor();
        emit linkUnhovered();
    }
}

void ActionTableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    pressedLink = anchorAt(event->pos());
}

void ActionTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QString link = anchorAt(event->pos());
    if (pressedLink != link)
        pressedLink.clear();
    setHoveredLink(link);
    // No drag selection and no item hover signals in this view.
}

void ActionTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedLink.isEmpty()) {
        const QString link = anchorAt(event->pos());
        const QString pressed = pressedLink;
        pressedLink.clear();
        if (link == pressed)
            emit linkActivated(pressed);
    }
    QTableView::mouseReleaseEvent(event);
}

bool ActionTableView::viewportEvent(QEvent* event)
{
    // A pointer that leaves the cells straight from a link sends no move without one; the
    // hand would otherwise stay over every window.
    if (event->type() == QEvent::Leave) {
        pressedLink.clear();
        setHoveredLink(QString());
    }
    return QTableView::viewportEvent(event);
}
