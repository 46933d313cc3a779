/*
 * Holds the listed users as rows of eight columns and serves them to a view. Role and position are
 * stored as 1-based numbers and shown through rightsNames and the position names given to
 * setUsers. The password is shown as a fixed mask. Active is a check box. setUsers replaces every
 * row in one model reset, while setData edits a single cell and reports only that cell as changed.
 */
#include "usertablemodel53.h"

UserTableModel53::UserTableModel53(QObject* parent) : QAbstractTableModel(parent) {}

const QStringList& UserTableModel53::rightsNames()
{
    // Built once on first use. Role 1 maps to the first name in the list.
    static const QStringList names = {
        QString::fromUtf8("Кассир"),
        QString::fromUtf8("Ст.кассир"),
        QString::fromUtf8("Администратор"),
        QString::fromUtf8("Техник"),
    };
    return names;
}

QString UserTableModel53::passwordMask()
{
    return QStringLiteral("******");
}

int UserTableModel53::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : rows.size();
}

int UserTableModel53::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserTableModel53::data(const QModelIndex& index, int role) const
{
    // A column outside the enum falls through to the default case and gives an empty value.
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const UserItem& u = rows.at(index.row());
    const bool display = role == Qt::DisplayRole;
    const bool edit = role == Qt::EditRole;

    switch (index.column()) {
    case Name:
        return display || edit ? QVariant(u.name) : QVariant();
    case Role:
        if (edit)
            return u.role;
        if (display)
            return u.role >= 1 && u.role <= rightsNames().size() ? rightsNames().at(u.role - 1) : QString();
        return QVariant();
    case Code:
        return display || edit ? QVariant(u.code) : QVariant();
    case Inn:
        return display || edit ? QVariant(u.inn) : QVariant();
    case FullName:
        return display || edit ? QVariant(u.fullName) : QVariant();
    case Password:
        // The editor gets the value (it echoes it masked); the cell shows a fixed mask.
        if (edit)
            return u.password;
        if (display)
            return u.password.isEmpty() ? QString() : passwordMask();
        return QVariant();
    case Position:
        if (edit)
            return u.position;
        if (display)
            return u.position >= 1 && u.position <= positions.size() ? positions.at(u.position - 1) : QString();
        return QVariant();
    case Active:
        // Display and check-state roles give a check state, while the edit role gives a plain
        // bool.
        if (display || role == Qt::CheckStateRole)
            return u.active ? Qt::Checked : Qt::Unchecked;
        if (edit)
            return u.active;
        return QVariant();
    default:
        return QVariant();
    }
}

bool UserTableModel53::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows.size())
        return false;
    UserItem& u = rows[index.row()];
    const int column = index.column();
    // The check box toggles Active through CheckStateRole. Any value other than Qt::Checked clears
    // it.
    if (role == Qt::CheckStateRole && column == Active) {
        u.active = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    } else {
        switch (column) {
        case Name:
            u.name = value.toString();
            break;
        case Code:
            u.code = value.toString();
            break;
        case Inn:
            u.inn = value.toString();
            break;
        case FullName:
            u.fullName = value.toString();
            break;
        case Password:
            u.password = value.toString();
            break;
        case Position:
            u.position = value.toInt();
            break;
        case Active:
            u.active = value.toBool();
            break;
        default:
            return false;
        }
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags UserTableModel53::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (index.column()) {
    // Role is read-only. Active is checkable but not editable, so the view toggles it with a click
    // and not through an editor.
    case Role:
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    case Active:
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    }
}

QVariant UserTableModel53::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The titles follow the Column order, and the array size is tied to ColumnCount.
    static const char* const titles[ColumnCount] = {
        "Имя", "Права", "Штрихкод", "ИНН", "ФИО", "Пароль", "Должность", "Акт.",
    };
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromUtf8(titles[section]);
}

void UserTableModel53::setUsers(const QList<UserItem>& users, const QStringList& positionNames)
{
    // A reset makes views drop their selections and query every row again.
    beginResetModel();
    rows = users;
    positions = positionNames;
    endResetModel();
}
