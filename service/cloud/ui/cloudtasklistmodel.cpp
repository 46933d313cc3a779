/*
 * Presents parsed cloud tasks as a flat six-column table, one row per task. setTasks wraps the
 * whole parse in a model reset; data serves titles for display and raw texts for editing; headers
 * and flags are fixed.
 */
#include "cloudtasklistmodel.h"

namespace {

bool is(const QString& text, const char* name)
{
    return text == QLatin1String(name);
}

} // namespace

CloudTaskListModel::CloudTaskListModel(QObject* parent) : QAbstractTableModel(parent) {}

bool CloudTaskListModel::setTasks(const QByteArray& json)
{
    // The reset begins before the list is cleared so views never see rows that are gone, and it
    // ends even when parsing throws.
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
    // Children of an index have no rows or columns: the model is flat.
    return parent.isValid() ? 0 : list.size();
}

int CloudTaskListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant CloudTaskListModel::data(const QModelIndex& index, int role) const
{
    // Only the display and edit roles carry data; tooltip, alignment and every other role give
    // nothing.
    if (!index.isValid() || index.row() >= list.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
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
    static const char* const titles[] = {"Номер", "Тип", "Состояние", "Дата создания", "Дата модификации", "Действия"};
    // The section is checked against the six titles before indexing, so an out-of-range section
    // yields no header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 5)
        return QVariant();
    return QString::fromUtf8(titles[section]);
}

Qt::ItemFlags CloudTaskListModel::flags(const QModelIndex&) const
{
    // No cell is editable, although data serves the edit role.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QString CloudTaskListModel::actionLink(qint64 id, const QString& state)
{
    if (!is(state, "created") && !is(state, "ready"))
        return QString();
    return QStringLiteral("<a href=\"%1\">Снять задачу</a>").arg(id);
}
