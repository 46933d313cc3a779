/*
 * Holds the grantable permissions of one target and whether the selected account holds each. The
 * list comes from setPermissionList, the account from selectAccount, and its holdings from
 * setAccountPermissions, which is the only place that sets loaded. Until then, check-box clicks
 * emit nothing. A click never changes a box itself: it emits sendPermission, and the box changes
 * through setData with the edit role once the caller has a confirmation.
 */
#include "permissiontablemodel.h"

#include "cloud/cloudjson.h"
#include "core/json.h"

PermissionTableModel::PermissionTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int PermissionTableModel::rowCount(const QModelIndex&) const
{
    return rows.size();
}

int PermissionTableModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant PermissionTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const PermissionRow& row = rows.at(index.row());
    if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return row.permission->description;
    if (index.column() == 1) {
        // The display and check-state roles both give the state as a Qt::CheckState int; the edit
        // role gives it as a bool.
        if (role == Qt::DisplayRole || role == Qt::CheckStateRole)
            return int(row.granted ? Qt::Checked : Qt::Unchecked);
        if (role == Qt::EditRole)
            return row.granted;
    }
    return QVariant();
}

bool PermissionTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows.size() || index.column() != 1)
        return false;
    if (role == Qt::CheckStateRole) {
        // A request only: the box changes when the service has confirmed it.
        if (loaded) {
            // The requested state is value.toInt() == Qt::Checked: a tick asks for a grant, a
            // clear for a revoke.
            emit sendPermission(index.row(), accountId, rows.at(index.row()).permission->value,
                                value.toInt() == Qt::Checked);
        }
        // Returning false tells the view that nothing changed.
        return false;
    }
    if (role == Qt::EditRole) {
        rows[index.row()].granted = value.toBool();
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

QVariant PermissionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("Разрешение");
    if (section == 1)
        return QStringLiteral("Статус");
    return QVariant();
}

Qt::ItemFlags PermissionTableModel::flags(const QModelIndex& index) const
{
    // Only column 1 is user-checkable, and no cell is editable.
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void PermissionTableModel::setPermissionList(const QByteArray& json)
{
    Json list;
    // Unparseable input keeps the current rows and loaded state.
    if (!velmora::parseJson(json, list))
        return;
    QList<PermissionRow> read;
    auto add = [&read](const Json& element) {
        try {
            // Elements that are not objects, or that lack a string value, are skipped.
            if (!element.is_object())
                return;
            const auto value = element.find("value");
            if (value == element.end() || !value->is_string())
                return;
            PermissionRow row;
            row.permission.reset(new CloudPermission{jsonString(element, "value"), jsonString(element, "description")});
            read.append(row);
        } catch (const nlohmann::json::exception&) {
            // A description that is not a text: the element is not a permission.
        }
    };
    // An array or object is iterated over its values. Any other non-null value is passed whole to
    // add, which skips it as not an object, so such a value and null both empty the table.
    if (list.is_array() || list.is_object()) {
        for (const Json& element : list)
            add(element);
    } else if (!list.is_null()) {
        add(list);
    }
    beginResetModel();
    rows = read;
    // After any new list, the account's holdings must be loaded again before clicks take effect.
    loaded = false;
    endResetModel();
}

void PermissionTableModel::selectAccount(qint64 id)
{
    beginResetModel();
    accountId = id;
    loaded = false;
    for (PermissionRow& row : rows)
        row.granted = false;
    endResetModel();
}

bool PermissionTableModel::setAccountPermissions(qint64 id, const QByteArray& json)
{
    // A reply for an account other than the selected one is dropped and leaves loaded unchanged.
    if (id != accountId)
        return false;
    const Json held = velmora::parseJson(json);
    // A reply that is not an array leaves the boxes cleared and not loaded.
    if (!held.is_array())
        return false;
    beginResetModel();
    for (PermissionRow& row : rows) {
        const std::string value = row.permission->value.toStdString();
        row.granted = false;
        // Only string elements equal to the row's value count; for example, holdings ["read", 5]
        // tick only the row whose value is read.
        for (const Json& element : held) {
            if (element.is_string() && element.get_ref<const std::string&>() == value) {
                row.granted = true;
                break;
            }
        }
    }
    loaded = true;
    endResetModel();
    return true;
}

void PermissionTableModel::clearStates()
{
    // Does the same as selectAccount but keeps the current account.
    beginResetModel();
    loaded = false;
    for (PermissionRow& row : rows)
        row.granted = false;
    endResetModel();
}

int PermissionTableModel::rowOf(const QString& value) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).permission->value == value)
            return i;
    }
    // Gives -1 when no row has the value.
    return -1;
}

QString PermissionTableModel::permissionAt(int row) const
{
    // A row out of range gives an empty string, so a comparison with a real permission value
    // fails.
    return row >= 0 && row < rows.size() ? rows.at(row).permission->value : QString();
}
