/*
 * Reads invitation records from the cloud's JSON list and shows them as four read-only columns:
 * invitee e-mail, creation time, inviter e-mail and a revoke link whose target is the invitation
 * id. setInvites builds the complete new row list before resetting the model, so the view never
 * sees a half-filled list.
 */
#include "invitetablemodel.h"

#include "cloud/cloudqueryrunner.h"
#include "core/json.h"

QSharedPointer<CloudInvite> CloudInvite::read(const nlohmann::json& value)
{
    auto invite = QSharedPointer<CloudInvite>::create();
    invite->id = jsonId(value, "id");
    invite->inviteEmail = jsonString(value, "invite_email");
    invite->inviteCreated = cloudDateTime(jsonString(value, "invite_created"));
    const auto by = value.find("invite_by");
    // A missing or null invite_by leaves inviteBy at its default, so column 2 shows an empty
    // e-mail.
    if (by != value.end() && !by->is_null()) {
        // An inviter in another form (a bare id, say) leaves the cell empty; the invitation
        // itself is still listed so that it can be revoked.
        try {
            invite->inviteBy.read(*by);
        } catch (const nlohmann::json::exception&) {
            // Reset so that a partly read account leaves no stray fields.
            invite->inviteBy = CloudAccount();
        }
    }
    return invite;
}

InviteTableModel::InviteTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int InviteTableModel::rowCount(const QModelIndex&) const
{
    return rows.size();
}

int InviteTableModel::columnCount(const QModelIndex&) const
{
    return 4;
}

QVariant InviteTableModel::data(const QModelIndex& index, int role) const
{
    // Only the display role is served; rows past the end give nothing, which guards against an
    // index that has gone stale after a reset.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows.size())
        return QVariant();
    const CloudInvite& invite = *rows.at(index.row());
    switch (index.column()) {
    case 0:
        return invite.inviteEmail;
    case 1:
        // An invalid time gives an empty cell rather than an invalid date.
        return invite.inviteCreated.isValid() ? QVariant(invite.inviteCreated) : QVariant();
    case 2:
        return invite.inviteBy.email;
    case 3:
        // Example: invitation 17 renders as an anchor with href 17, which onRevokeInvite parses
        // back into 17.
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(invite.id).arg(QStringLiteral("Отозвать"));
    default:
        return QVariant();
    }
}

QVariant InviteTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Email приглашенного");
    case 1:
        return QStringLiteral("Создано");
    case 2:
        return QStringLiteral("Пригласивший");
    case 3:
        return QStringLiteral("Действия");
    default:
        return QVariant();
    }
}

void InviteTableModel::setInvites(const QByteArray& json)
{
    Json list;
    // Unparseable JSON returns before the reset and keeps the old rows.
    if (!velmora::parseJson(json, list))
        return;
    QVector<QSharedPointer<CloudInvite>> read;
    if (list.is_array()) {
        for (const Json& element : list) {
            try {
                read.append(CloudInvite::read(element));
            } catch (const nlohmann::json::exception&) {
                // Not an invitation: no id to revoke it by.
            }
        }
    }
    beginResetModel();
    rows = read;
    endResetModel();
}
