#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

// One permission that the cloud service offers on an organisation or a device.
struct CloudPermission {
    QString value;       // the identifier sent in grant and revoke bodies
    QString description; // the text shown
};

// The grantable permissions with one check box each, showing whether the chosen account
// holds it. A click on a box never changes it: it asks (sendPermission) to grant or revoke,
// and the box follows only a confirmed change (setData with the edit role).
//
// The boxes belong to one account at a time. selectAccount() makes an account current and
// clears the boxes; only that account's permission reply fills them, and until it has, a
// click asks for nothing (the boxes would not tell what the account holds).
class PermissionTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PermissionTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces the rows from a list reply (an array of {"value", "description"}; an object's
    // member values count as its elements). Elements without a text "value" are skipped; a
    // body that is not JSON keeps the rows. Every box is clear afterwards and waits for the
    // account's reply again.
    void setPermissionList(const QByteArray& json);
    // Makes `accountId` the account of the boxes and clears them.
    void selectAccount(qint64 accountId);
    // Sets the boxes from one account's reply, an array of permission values. Ignored, with
    // false, when `accountId` is not the selected account or the body is not an array.
    bool setAccountPermissions(qint64 accountId, const QByteArray& json);
    // Clears every box; the account stays, and its reply is awaited again.
    void clearStates();

    qint64 currentAccountId() const { return accountId; }
    // The selected account's reply has set the boxes.
    bool isLoaded() const { return loaded; }
    // The row of a permission value, -1 when none.
    int rowOf(const QString& value) const;
    QString permissionAt(int row) const;

signals:
    void sendPermission(int row, qlonglong accountId, QString permission, bool state);

private:
    struct PermissionRow {
        QSharedPointer<CloudPermission> permission;
        bool granted = false;
    };

    QList<PermissionRow> rows;
    qint64 accountId = 0;
    bool loaded = false;
};
