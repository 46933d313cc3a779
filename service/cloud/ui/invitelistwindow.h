#pragma once

#include <QMainWindow>
#include <QString>

class ActionTableView;
class InviteTableModel;

// The active invitations of one cloud organisation. The link "Отозвать" of a row revokes
// that invitation at once, without a question, and the list is fetched again.
class InviteListWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit InviteListWindow(QWidget* parent = nullptr);

    // Shows the window and loads the invitations of the organisation.
    void showInvites(qint64 organisationId);
    void revokeInvite(qint64 inviteId);

    qint64 organisationId = 0;
    ActionTableView* view;
    InviteTableModel* model;

private slots:
    void onRevokeInvite(const QString& link);
    void updateInviteList();
};
