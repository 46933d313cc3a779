/*
 * Watches its window's events. A close commits the open cell editors before the window handles the
 * close. The first show checks once that every tool-bar action came through the gate, logging any
 * that did not and, in a debug build, asserting.
 */
#include "commitgate.h"

#include "core/logging.h"
#include "openeditors.h"

#include <QEvent>
#include <QWidgetAction>

CommitGate::CommitGate(QWidget* window) : QObject(window), window(window)
{
    window->installEventFilter(this);
}

void CommitGate::commit() const
{
    commitOpenEditors(window);
}

bool CommitGate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window) {
        switch (event->type()) {
        case QEvent::Close:
            // Before the window's own close handling stores what the tables hold.
            commit();
            break;
        case QEvent::Show:
            // The flag limits the check to the first show, so showing a hidden window again skips
            // it.
            if (!checked) {
                checked = true;
                const QStringList missing = unrouted();
                if (!missing.isEmpty())
                    VLOG_WARNING(QStringLiteral("%1: tool-bar actions past the commit of open cell editors: %2")
                                     .arg(QString::fromLatin1(window->metaObject()->className()),
                                          missing.join(QStringLiteral(", "))));
                Q_ASSERT_X(missing.isEmpty(), window->metaObject()->className(),
                           "a tool-bar action that does not commit the open cell editors first");
            }
            break;
        default:
            break;
        }
    }
    // The filter never consumes an event, so the window still gets the close and the show after
    // the gate has acted.
    return QObject::eventFilter(watched, event);
}

QStringList CommitGate::unrouted() const
{
    QStringList missing;
    // findChildren searches all descendants, so tool bars nested inside other widgets are checked
    // too.
    for (const QToolBar* bar : window->findChildren<QToolBar*>())
        for (const QAction* action : bar->actions())
            // Separators and the widgets a tool bar shows (a label, say) run nothing.
            if (!action->isSeparator() && !qobject_cast<const QWidgetAction*>(action) && !routes(action))
                missing << action->text();
    return missing;
}
