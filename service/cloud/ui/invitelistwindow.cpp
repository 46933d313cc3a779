/*
 * Shows the active invitations of one organisation in a table whose fourth column holds a revoke
 * link. Activating a link revokes the invitation with that id and then reloads the list from the
 * cloud. Both requests use organisationId, so it must be set through showInvites before a link can
 * act.
 */
#include "invitelistwindow.h"

#include "actionitemdelegate.h"
#include "actiontableview.h"
#include "cloud/cloudcontroller.h"
#include "cloudqueryobject.h"
#include "core/json.h"
#include "invitetablemodel.h"

#include <QGridLayout>

InviteListWindow::InviteListWindow(QWidget* parent) : QMainWindow(parent)
{
    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    view = new ActionTableView(central);
    // Column 3 holds the model's revoke links.
    view->setItemDelegateForColumn(3, new ActionItemDelegate(view));
    model = new InviteTableModel(view);
    view->setModel(model);
    connect(view, &ActionTableView::linkActivated, this, &InviteListWindow::onRevokeInvite);
    layout->addWidget(view);
    setCentralWidget(central);

    resize(320, 240);
    setWindowTitle(QStringLiteral("Список активных приглашений"));
}

void InviteListWindow::showInvites(qint64 id)
{
    show();
    // Set before the fetch so that the list request targets the new organisation.
    organisationId = id;
    updateInviteList();
}

void InviteListWindow::updateInviteList()
{
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this,
            [this](int, const QByteArray& response) { model->setInvites(response); });
    runner->run(CloudController::instance()->getActiveInvites(organisationId, 2), this,
                QStringLiteral("Обновление списка приглашений"));
}

void InviteListWindow::onRevokeInvite(const QString& link)
{
    bool ok = false;
    // The link target is the invitation id as decimal text; a non-numeric or zero target is
    // ignored.
    const qint64 inviteId = link.toLongLong(&ok, 10);
    if (!ok || inviteId == 0)
        return;
    revokeInvite(inviteId);
}

void InviteListWindow::revokeInvite(qint64 inviteId)
{
    Json body = Json::object();
    body["invite_id"] = inviteId;
    // The list is fetched again once the revocation has completed, whatever its reply says;
    // after a failure (already shown by the runner) or a cancel it is not.
    bool completed = false;
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this, [&completed]() { completed = true; });
    runner->run(CloudController::instance()->revokeInvite(organisationId, velmora::dumpJsonBytes(body)), this,
                windowTitle());
    if (completed)
        updateInviteList();
}
