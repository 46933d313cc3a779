#include "cloudtasklist.h"

namespace {

// Invalid (missing) times are earlier than every valid one.
bool earlier(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid())
        return b.isValid();
    if (!b.isValid())
        return false;
    return a < b;
}

bool is(const QString& text, const char* name)
{
    return text == QLatin1String(name);
}

bool isPending(const QString& state)
{
    return is(state, "created") || is(state, "ready") || is(state, "started");
}

} // namespace

void CloudTaskPick::offer(const CloudTaskPtr& task)
{
    const QString& type = task->taskType;
    const QString& taskState = task->taskState;
    if ((is(type, "raw_config_read") || is(type, "raw_config_write"))
        && is(taskState, "completed")) {
        if (!config || earlier(config->modifiedTs, task->modifiedTs))
            config = task;
    } else if (is(type, "raw_config_write") && is(taskState, "ready")) {
        if (!config
            || (earlier(config->modifiedTs, task->modifiedTs)
                && is(config->taskState, "completed")))
            config = task;
    } else if (is(type, "raw_get_state") && is(taskState, "completed")) {
        if (!state || earlier(state->modifiedTs, task->modifiedTs))
            state = task;
    }
}

// --- CloudTaskListModel

CloudTaskListModel::CloudTaskListModel(QObject* parent) : QAbstractTableModel(parent) {}

bool CloudTaskListModel::setTasks(const QByteArray& json)
{
    beginResetModel();
    list.clear();
    bool ok = true;
    try {
        readCloudTasks(json, list);
    } catch (const nlohmann::json::exception&) {
        ok = false;
    }
    endResetModel();
    return ok;
}

int CloudTaskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list.size();
}

int CloudTaskListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant CloudTaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const CloudTask& task = *list.at(index.row());
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case IdColumn:
        return task.id;
    case TypeColumn:
        return display ? cloudTaskTypeTitle(task) : task.taskType;
    case StateColumn:
        return display ? cloudTaskStateTitle(task.taskState) : task.taskState;
    case CreatedColumn:
        return task.createdTs;
    case ModifiedColumn:
        return task.modifiedTs;
    case ActionColumn:
        return actionLink(task.id, task.taskState);
    default:
        return QVariant();
    }
}

QVariant CloudTaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const titles[] = {"Номер", "Тип", "Состояние", "Дата создания",
                                         "Дата модификации", "Действия"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 5)
        return QVariant();
    return QString::fromUtf8(titles[section]);
}

Qt::ItemFlags CloudTaskListModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QString CloudTaskListModel::actionLink(qint64 id, const QString& state)
{
    if (!is(state, "created") && !is(state, "ready"))
        return QString();
    return QStringLiteral("<a href=\"%1\">Снять задачу</a>").arg(id);
}

// --- CloudTaskListFilterModel

CloudTaskListFilterModel::CloudTaskListFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
}

bool CloudTaskListFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    auto value = [&](int column) {
        return source->data(source->index(sourceRow, column, sourceParent), Qt::EditRole);
    };
    if (stateColumn != -1 && value(stateColumn).toString().indexOf(filterRegExp(), 0) == -1)
        return false;
    if (fromColumn != -1 && fromDate.isValid()) {
        // The calendar date in the value's own zone; a missing time is before every date.
        const QDate date = value(fromColumn).toDateTime().date();
        if (!date.isValid() || date < fromDate)
            return false;
    }
    if (toColumn != -1 && toDate.isValid()) {
        const QDate date = value(toColumn).toDateTime().date();
        if (date.isValid() && date > toDate)
            return false;
    }
    return true;
}

// --- CloudTaskList

CloudTaskList::CloudTaskList(QObject* parent) : QObject(parent) {}

bool CloudTaskList::setTasks(const QByteArray& json)
{
    QList<CloudTaskPtr> tasks;
    try {
        readCloudTasks(json, tasks);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    CloudTaskPick pick;
    pick.state = state;
    QList<CloudTaskPtr> waiting;
    for (const CloudTaskPtr& task : qAsConst(tasks)) {
        if (isPending(task->taskState))
            waiting.append(task);
        pick.offer(task);
    }
    pending = waiting;
    config = pick.config;
    state = pick.state;
    return true;
}
