#pragma once

#include <QByteArray>
#include <QModelIndex>
#include <QString>
#include <QWidget>

class PermissionTableModel;
class QTableView;
class UserPermTableModel;

// Which accounts hold which permissions on one cloud organisation or device: the accounts
// on the left, the grantable permissions with a check box each on the right. A click on an
// account loads what it holds; ticking or clearing a box grants or revokes at once, and
// the box follows only the service's confirmation. The embedding window fetches both
// lists and hands them over.
class PermissionsWidget : public QWidget
{
    Q_OBJECT

public:
    enum TargetType { Organisation = 0, Kkt = 1, NoTarget = -1 };

    explicit PermissionsWidget(QWidget* parent = nullptr);

    // A JSON array of account records.
    void setAccounts(const QByteArray& json);
    // The target (0 organisation, 1 device) and its grantable permissions, a JSON array of
    // {"value", "description"}.
    void setPermissions(int type, qint64 id, const QByteArray& json);
    // The account of the one selected row; 0 when not exactly one row is selected.
    qint64 selectedAccountId() const;

    int targetType = NoTarget;
    qint64 targetId = 0;
    QTableView* usersView;
    UserPermTableModel* usersModel;
    QTableView* permissionsView;
    PermissionTableModel* permissionsModel;

private slots:
    void showUserPermissions(const QModelIndex& index);
    void sendPermission(int row, qlonglong accountId, const QString& permission, bool state);
    void changePermissionError(int, const QString& error);

private:
    // Bumped with every target change: replies for an earlier target are not applied.
    int targetGeneration = 0;
};
