#pragma once

#include <QAction>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QToolBar>

// The way into the actions of a window whose tables are edited in place. A tool-bar button
// takes no focus and a shortcut moves none, so the cell editor the user typed into is still
// open when an action runs, its text not yet in the model: an action would read, store, send
// or check the old value, and the editor would commit the new one afterwards. Every action
// routed here commits the editors open under the window first (commitOpenEditors), whether
// it was clicked, reached by its shortcut or triggered by code; so does closing the window.
//
// A window makes one gate and adds its tool-bar actions through it. In a debug build the
// gate refuses, when the window is first shown, a tool-bar action that did not come through
// it, so that a new action cannot forget the step.
class CommitGate : public QObject
{
    Q_OBJECT

public:
    // The gate of window (its parent).
    explicit CommitGate(QWidget* window);

    // Runs slot of receiver whenever action is triggered, after the commit.
    template <class Receiver>
    QAction* route(QAction* action, Receiver* receiver, void (Receiver::*slot)())
    {
        routed.insert(action);
        QObject::connect(action, &QAction::triggered, receiver, [this, receiver, slot] {
            commit();
            (receiver->*slot)();
        });
        return action;
    }

    // A new action with that icon and text at the end of bar, routed to slot.
    template <class Receiver>
    QAction* addAction(QToolBar* bar, const QIcon& icon, const QString& text, Receiver* receiver,
                       void (Receiver::*slot)())
    {
        return route(bar->addAction(icon, text), receiver, slot);
    }

    // Any other way into the window that reads its tables (a button of a page, say): the
    // signal of sender runs slot after the commit.
    template <class Sender, class Signal, class Receiver>
    QMetaObject::Connection connect(const Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*slot)())
    {
        return QObject::connect(sender, signal, receiver, [this, receiver, slot] {
            commit();
            (receiver->*slot)();
        });
    }

    // Commits the editors open under the window now.
    void commit() const;
    bool routes(const QAction* action) const { return routed.contains(action); }
    // The texts of the window's tool-bar actions that did not come through the gate.
    QStringList unrouted() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
    QSet<const QAction*> routed;
    bool checked = false;
};
