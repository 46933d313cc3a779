#pragma once

#include "cloud/cloudaccount.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QVector>

// One invitation to a cloud organisation.
struct CloudInvite {
    qint64 id = 0;
    CloudAccount inviteBy; // empty when the reply names nobody
    QString inviteEmail;
    QDateTime inviteCreated; // invalid when absent or not in the server's form

    // "id" is required (the JSON library's exceptions otherwise); "invite_by" is read when it
    // is an account object and left empty otherwise.
    static QSharedPointer<CloudInvite> read(const nlohmann::json& value);
};

// The active invitations of one organisation: e-mail, creation time, inviter's e-mail and
// the link that revokes the invitation (its id as the target).
class InviteTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit InviteTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces the rows from a list reply: an array of invitations, in its order. Elements
    // that are not invitations are skipped; a body that is valid JSON but not an array
    // empties the table; one that is not JSON at all keeps it.
    void setInvites(const QByteArray& json);

    QVector<QSharedPointer<CloudInvite>> rows;
};
