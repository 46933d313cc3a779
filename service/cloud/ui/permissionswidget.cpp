/*
 * Couples a user table with a permission table for one target, an organisation or a device.
 * setPermissions sets the target and bumps targetGeneration. A click on a user clears the boxes
 * and fetches that account's permissions. Toggling a box makes the model emit sendPermission,
 * which sends a grant or revoke and writes the box only when the service answers true. Every reply
 * handler checks the generation it captured, so a reply for an earlier target is discarded.
 */
#include "permissionswidget.h"

#include "celleditors/checkboxitemdelegate.h"
#include "cloud/cloudcontroller.h"
#include "cloudqueryobject.h"
#include "core/json.h"
#include "permissiontablemodel.h"
#include "userpermtablemodel.h"
#include "widgets/messagebox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

PermissionsWidget::PermissionsWidget(QWidget* parent)
    : QWidget(parent), usersView(new QTableView(this)), permissionsView(new QTableView(this))
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);

    // Each model is a child of its view.
    usersModel = new UserPermTableModel(usersView);
    usersView->horizontalHeader()->setStretchLastSection(true);
    usersView->setSelectionMode(QAbstractItemView::SingleSelection);
    usersView->setModel(usersModel);
    connect(usersView, &QTableView::clicked, this, &PermissionsWidget::showUserPermissions);

    permissionsModel = new PermissionTableModel(permissionsView);
    permissionsView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    permissionsView->setModel(permissionsModel);
    // Column 1 is the model's check-state column.
    permissionsView->setItemDelegateForColumn(1, new CheckBoxItemDelegate(permissionsView));
    connect(permissionsModel, &PermissionTableModel::sendPermission, this, &PermissionsWidget::sendPermission);

    layout->addWidget(usersView, 1);
    layout->addWidget(permissionsView, 2);
    setLayout(layout);
}

void PermissionsWidget::setAccounts(const QByteArray& json)
{
    usersModel->setAccounts(json);
}

void PermissionsWidget::setPermissions(int type, qint64 id, const QByteArray& json)
{
    targetType = type;
    targetId = id;
    // Bumped before the new list is set, so any reply still running for the old target fails the
    // generation check.
    ++targetGeneration;
    permissionsModel->setPermissionList(json);
}

qint64 PermissionsWidget::selectedAccountId() const
{
    const QModelIndexList selected = usersView->selectionModel()->selectedRows();
    // With single selection, clicks never select more than one row; no selection gives 0.
    if (selected.size() != 1)
        return 0;
    return usersModel->accountAt(selected.first()).id;
}

void PermissionsWidget::showUserPermissions(const QModelIndex& index)
{
    const qint64 accountId = usersModel->accountAt(index).id;
    // The boxes belong to the clicked account from now on; until its own reply has come they
    // are clear and toggle nothing.
    permissionsModel->selectAccount(accountId);

    Json body = Json::object();
    CloudQueryInterface* request = nullptr;
    CloudController* cloud = CloudController::instance();
    // Any other type, such as NoTarget before setPermissions, sends nothing and leaves the boxes
    // cleared and not loaded.
    if (targetType == Organisation) {
        body["organisation_id"] = targetId;
        request = cloud->getOrganisationPermissions(accountId, velmora::dumpJsonBytes(body));
    } else if (targetType == Kkt) {
        body["kkt_id"] = targetId;
        request = cloud->getKktPermissions(accountId, velmora::dumpJsonBytes(body));
    } else {
        return;
    }

    auto* runner = new CloudQueryObject(this);
    // Captured so that a target change while the request runs drops the reply; a change of account
    // is caught by setAccountPermissions comparing ids.
    const int generation = targetGeneration;
    connect(runner, &CloudQueryObject::finished, this, [this, accountId, generation](int, const QByteArray& response) {
        // A reply for another account than the one now shown is dropped by the model.
        if (generation == targetGeneration)
            permissionsModel->setAccountPermissions(accountId, response);
    });
    runner->run(request);
}

void PermissionsWidget::sendPermission(int row, qlonglong accountId, const QString& permission, bool state)
{
    Json body = Json::object();
    body["permission"] = permission.toStdString();
    CloudQueryInterface* request = nullptr;
    CloudController* cloud = CloudController::instance();
    if (targetType == Kkt) {
        body["kkt_id"] = targetId;
        const QByteArray text = velmora::dumpJsonBytes(body);
        // A true state grants and a false one revokes; the body names the permission and the
        // device.
        request = state ? cloud->grantKkt(accountId, text) : cloud->revokeKkt(accountId, text);
    } else if (targetType == Organisation) {
        body["organisation_id"] = targetId;
        const QByteArray text = velmora::dumpJsonBytes(body);
        request = state ? cloud->grantOrganisation(accountId, text) : cloud->revokeOrganisation(accountId, text);
    } else {
        return;
    }

    auto* runner = new CloudQueryObject(this);
    // On error the box keeps its old state, because the check-box click itself changed nothing in
    // the model.
    connect(runner, &CloudQueryObject::error, this, &PermissionsWidget::changePermissionError);
    const int generation = targetGeneration;
    connect(runner, &CloudQueryObject::finished, this,
            [this, row, accountId, permission, state, generation](int, const QByteArray& response) {
                // The service confirms with exactly this text; anything else changes nothing.
                if (response != QByteArrayLiteral("true"))
                    return;
                // The boxes may show another account or another target by now: the
                // confirmation goes only to the box it was asked for.
                if (generation != targetGeneration || permissionsModel->currentAccountId() != accountId
                    || !permissionsModel->isLoaded())
                    return;
                // The row from the time of the request is used if it still holds the same
                // permission; otherwise the permission is looked up by value, so if row 2 now
                // holds another value, rowOf finds the right row.
                const int at =
                    permissionsModel->permissionAt(row) == permission ? row : permissionsModel->rowOf(permission);
                if (at < 0)
                    return;
                // The edit role writes granted directly and sends no new request, unlike the
                // check-state role.
                permissionsModel->setData(permissionsModel->index(at, 1), state, Qt::EditRole);
            });
    runner->run(request);
}

void PermissionsWidget::changePermissionError(int, const QString& error)
{
    MessageBox::critical(this, QStringLiteral("Ошибка установки разрешения"), error, QMessageBox::Ok);
}
