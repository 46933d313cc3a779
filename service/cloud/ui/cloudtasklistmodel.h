#pragma once

#include "cloud/cloudtask.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QString>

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
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cancel link of a task in state "created" or "ready", with the id as its target;
    // empty for any other state.
    static QString actionLink(qint64 id, const QString& state);

private:
    QList<CloudTaskPtr> list;
};
