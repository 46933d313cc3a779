#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// One listed device user as the users table edits it.
struct UserItem {
    QString name;
    QString code;
    QString inn;
    QString fullName;
    QString password; // kept only to be stored back; never shown
    int role = 0;
    int position = 0;
    bool active = false;
};

// The users table: name, role, code, INN, full name, password, position, active.
class UserTableModel53 : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Role, Code, Inn, FullName, Password, Position, Active, ColumnCount };

    explicit UserTableModel53(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setUsers(const QList<UserItem>& users, const QStringList& positionNames);
    const QList<UserItem>& users() const { return rows; }
    const QStringList& positionNames() const { return positions; }

    static const QStringList& rightsNames();
    // What the password column shows for a set password: the same mask whatever its length.
    static QString passwordMask();

private:
    QList<UserItem> rows;
    QStringList positions;
};
