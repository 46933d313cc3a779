#pragma once

#include "cloud/cloudtask.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QSortFilterProxyModel>
#include <QString>

// Picks the newest configuration and state tasks out of task lists:
// - a completed configuration read or write replaces a configuration task that was modified
//   earlier;
// - a configuration write waiting in state "ready" replaces only a completed configuration
//   task that was modified earlier, never another waiting write;
// - a completed state query replaces a state task that was modified earlier.
// Ties keep the task offered first; a task without a modification time is earlier than any.
struct CloudTaskPick {
    CloudTaskPtr config;
    CloudTaskPtr state;

    void offer(const CloudTaskPtr& task);
};

// A device's task list for a table view. Columns: number, type, state, creation and
// modification time, and a link that cancels a task that has not started. The display role
// gives the titles of type and state, the edit role their raw texts.
class CloudTaskListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, TypeColumn, StateColumn, CreatedColumn, ModifiedColumn, ActionColumn };

    explicit CloudTaskListModel(QObject* parent = nullptr);

    // Replaces every row with the tasks of the reply. A reply that cannot be read whole
    // keeps the tasks read before the fault; false then.
    bool setTasks(const QByteArray& json);
    const QList<CloudTaskPtr>& tasks() const { return list; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cancel link of a task in state "created" or "ready", with the id as its target;
    // empty for any other state.
    static QString actionLink(qint64 id, const QString& state);

private:
    QList<CloudTaskPtr> list;
};

// Filters task rows by state (the filter regular expression, matched anywhere in the raw
// state text) and by an inclusive date range: the creation date of a row must not be
// before fromDate, its modification date not after toDate. A column of -1 or a null date
// switches a test off. Values are read with the edit role; set them, then invalidate().
class CloudTaskListFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CloudTaskListFilterModel(QObject* parent = nullptr);

    int stateColumn = -1;
    int fromColumn = -1;
    int toColumn = -1;
    QDate fromDate;
    QDate toDate;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

// A digest of a device's task lists: the tasks still to run, the newest configuration task
// and the newest state task.
class CloudTaskList : public QObject
{
    Q_OBJECT

public:
    explicit CloudTaskList(QObject* parent = nullptr);

    // Rebuilds the pending tasks and the configuration task from the reply; the state task
    // is replaced only by a newer one. A reply that cannot be read whole leaves all three
    // as they were; false then.
    bool setTasks(const QByteArray& json);

    const QList<CloudTaskPtr>& pendingTasks() const { return pending; }
    CloudTaskPtr configTask() const { return config; }
    CloudTaskPtr stateTask() const { return state; }

private:
    QList<CloudTaskPtr> pending;
    CloudTaskPtr config;
    CloudTaskPtr state;
};
