/*
 * Holds shared account entries, one per row in a single column, read from a JSON array of account
 * records and shown by their display name.
 */
#include "userpermtablemodel.h"

#include "cloud/cloudaccount.h"
#include "core/json.h"

UserPermTableModel::UserPermTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int UserPermTableModel::rowCount(const QModelIndex&) const
{
    return rows.size();
}

int UserPermTableModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant UserPermTableModel::data(const QModelIndex& index, int role) const
{
    // Only the display text of column 0 is served; any other role, column or row gives an empty
    // QVariant.
    if (!index.isValid() || index.row() >= rows.size() || index.column() != 0 || role != Qt::DisplayRole)
        return QVariant();
    return rows.at(index.row())->name;
}

void UserPermTableModel::setAccounts(const QByteArray& json)
{
    const Json list = velmora::parseJson(json);
    if (!list.is_array())
        return;
    // Entries are collected into a separate list, so the model is reset only once, after every
    // element has been tried; a bad element throws inside CloudAccount, and only that element is
    // skipped.
    QList<QSharedPointer<AccountEntry>> read;
    for (const Json& element : list) {
        try {
            const CloudAccount account(element);
            auto entry = QSharedPointer<AccountEntry>::create();
            entry->id = account.id;
            entry->name = account.info.name.toString();
            if (entry->name.isEmpty())
                entry->name = account.login;
            read.append(entry);
        } catch (const nlohmann::json::exception&) {
            // Not an account record: skipped.
        }
    }
    beginResetModel();
    rows = read;
    endResetModel();
}

AccountEntry UserPermTableModel::accountAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size())
        return AccountEntry();
    return *rows.at(index.row());
}
