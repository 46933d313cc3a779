/*
 * Builds every request the cloud client sends. The private make() turns a verb, path, query and
 * body into an unstarted request that carries the controller's current scheme, host, time-out and,
 * unless told otherwise, its login and password. The per-endpoint factories only choose the verb
 * and path, put the id into the path, and add an expand query or a body; those that create
 * something also tag the request through creating(). Server, time-out and credentials are read
 * only when a request is made, so changing them affects later requests, not ones already built.
 */
#include "cloudcontroller.h"

#include "cloudqueryinterface.h"
#include "core/logging.h"

#include <QNetworkAccessManager>
#include <QSettings>

namespace {

// Fills "%1" of the path with the id in decimal, so "/api/kkt/%1" with 42 gives "/api/kkt/42";
// QString::arg takes the full 64-bit value, so ids above 2^31 keep every digit.
QString withId(const char* path, qint64 id)
{
    return QString::fromLatin1(path).arg(id);
}

} // namespace

QString cloudExpandQuery(int expand)
{
    switch (expand) {
    case 1:
        return QStringLiteral("expand=info");
    case 2:
        return QStringLiteral("expand=object");
    case 3:
        return QStringLiteral("expand=full");
    default:
        return QString();
    }
}

CloudController* CloudController::instance()
{
    // Created once, on first use, and kept to the end of the process.
    static CloudController* controller = new CloudController;
    return controller;
}

// The manager has no Qt parent; since the controller is kept for the whole process, this is the
// one manager that every request made here shares.
CloudController::CloudController() : manager(new QNetworkAccessManager) {}

QString CloudController::defaultHost()
{
    return QStringLiteral("cloud.invalid");
}

QString CloudController::configuredHost()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("cloud-settings"));
    // A value of only blanks trims to empty and so also falls back to defaultHost().
    const QString host = settings.value(QStringLiteral("host")).toString().trimmed();
    return host.isEmpty() ? defaultHost() : host;
}

int CloudController::configuredTransferTimeout()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("cloud-settings"));
    bool ok = false;
    // Reading the value as text and then as a number accepts a setting stored either way: " 45 "
    // gives 45000 ms, while "0", "abc" or "90000" fail to parse or fall outside 1..86400 and give
    // DefaultTransferTimeout.
    const qlonglong seconds = settings.value(QStringLiteral("timeout")).toString().trimmed().toLongLong(&ok);
    if (!ok || seconds < 1 || seconds > 86400)
        return DefaultTransferTimeout;
    // At most 86400 * 1000 = 86,400,000, which fits in an int.
    return int(seconds * 1000);
}

void CloudController::setServer(const QString& scheme, const QString& host)
{
    serverScheme = scheme;
    serverHost = host;
    // The scheme is stored as given; only "https", in any letter case, avoids the warning, and the
    // message names the host alone, not the credentials.
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        VLOG_WARNING(QStringLiteral("cloud requests go to %1 without encryption: logins and "
                                    "passwords travel unencrypted")
                         .arg(host));
    }
}

void CloudController::setCredentials(const QString& login, const QString& password)
{
    userLogin = login;
    userPassword = password;
    // Clearing both caches keeps a later request from reusing a connection or cached
    // authentication of the previous login.
    manager->clearAccessCache();
    manager->clearConnectionCache();
}

CloudQueryInterface* CloudController::make(Verb verb, const QString& path, const QString& query, const QByteArray& body,
                                           Auth auth)
{
    // Each verb has its own request class; every one gets the shared manager and the controller as
    // Qt parent.
    CloudQueryInterface* request = nullptr;
    switch (verb) {
    case Verb::Get:
        request = new CloudQueryGet(manager, this);
        break;
    case Verb::Post:
        request = new CloudQueryPost(manager, this);
        break;
    case Verb::Put:
        request = new CloudQueryPut(manager, this);
        break;
    case Verb::Patch:
        request = new CloudQueryPatch(manager, this);
        break;
    case Verb::Delete:
        request = new CloudQueryDelete(manager, this);
        break;
    }
    request->setUrl(serverScheme, serverHost, path, query);
    request->setBody(body);
    // The time-out is copied when the request is made, so a later setTransferTimeout() does not
    // reach it.
    request->setTransferTimeout(requestTimeout);
    // createAccount is the only factory here that passes Auth::None; every other request carries
    // the login and password current at this moment.
    if (auth == Auth::Basic)
        request->setAuthorization(userLogin, userPassword);
    return request;
}

CloudQueryInterface* CloudController::creating(CloudQueryInterface* request, const CloudCreation& what)
{
    // Returns the same request, so a factory can wrap make() or patch() in one expression.
    request->setCreation(what);
    return request;
}

CloudQueryInterface* CloudController::patch(const QString& path, const QByteArray& body, const QString& query)
{
    // The argument order differs from make(), with the body before the query, and the default body
    // is "{}", so PATCH endpoints without parameters still send an empty JSON object.
    return make(Verb::Patch, path, query, body);
}

// --- devices

CloudQueryInterface* CloudController::getKktList()
{
    return make(Verb::Get, QStringLiteral("/api/kkt"));
}

CloudQueryInterface* CloudController::createKkt(const QByteArray& body)
{
    // The same body is both sent and used to describe the creation passed to creating().
    return creating(make(Verb::Post, QStringLiteral("/api/kkt"), QString(), body), CloudCreation::device(body));
}

CloudQueryInterface* CloudController::generateInitToken(qint64 id)
{
    return patch(withId("/api/kkt/%1/generate_init_token", id));
}

CloudQueryInterface* CloudController::addTask(qint64 id, const QByteArray& body)
{
    // A task's creation is described by the device id as well as the body, whereas createKkt's
    // rests on the body alone.
    return creating(patch(withId("/api/kkt/%1/add_task", id), body), CloudCreation::deviceTask(id, body));
}

CloudQueryInterface* CloudController::deleteKkt(qint64 id)
{
    return make(Verb::Delete, withId("/api/kkt/%1", id));
}

CloudQueryInterface* CloudController::getTasks(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/kkt/%1/get_tasks", id), body);
}

CloudQueryInterface* CloudController::getKkt(qint64 id, int expand)
{
    return make(Verb::Get, withId("/api/kkt/%1", id), cloudExpandQuery(expand));
}

CloudQueryInterface* CloudController::getKktInfo(qint64 id)
{
    return make(Verb::Get, withId("/api/kkt/%1/info", id));
}

CloudQueryInterface* CloudController::getKktAccounts(qint64 id, int expand)
{
    // The device's accounts are fetched with PATCH and an empty object body; the expand value goes
    // in the query, so expand 2 gives "expand=object".
    return patch(withId("/api/kkt/%1/get_accounts", id), "{}", cloudExpandQuery(expand));
}

CloudQueryInterface* CloudController::updateKktInfo(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/kkt/%1/info", id), body);
}

CloudQueryInterface* CloudController::cancelAllTasks(qint64 id)
{
    return patch(withId("/api/kkt/%1/cancel_all_tasks", id));
}

// --- accounts

CloudQueryInterface* CloudController::createAccount(const QByteArray& body)
{
    // Auth::None is the last parameter of make(), so the empty query and the body have to be
    // spelled out before it.
    return creating(make(Verb::Post, QStringLiteral("/api/account"), QString(), body, Auth::None),
                    CloudCreation::account(body));
}

CloudQueryInterface* CloudController::getCurrentAccount(int expand)
{
    return make(Verb::Get, QStringLiteral("/api/account/current"), cloudExpandQuery(expand));
}

CloudQueryInterface* CloudController::getOrganisationPermissions(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/get_organisation_permissions", id), body);
}

CloudQueryInterface* CloudController::getKktPermissions(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/get_kkt_permissions", id), body);
}

CloudQueryInterface* CloudController::grantOrganisation(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/grant_organisation", id), body);
}

CloudQueryInterface* CloudController::revokeOrganisation(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/revoke_organisation", id), body);
}

CloudQueryInterface* CloudController::revokeOrganisationAll(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/revoke_organisation_all", id), body);
}

CloudQueryInterface* CloudController::updateAccountInfo(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/info", id), body);
}

CloudQueryInterface* CloudController::grantKkt(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/grant_kkt", id), body);
}

CloudQueryInterface* CloudController::revokeKkt(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/account/%1/revoke_kkt", id), body);
}

// --- organisations

CloudQueryInterface* CloudController::getOrganisationList(int expand)
{
    return make(Verb::Get, QStringLiteral("/api/organisation"), cloudExpandQuery(expand));
}

CloudQueryInterface* CloudController::createOrganisation(const QByteArray& body)
{
    return creating(make(Verb::Post, QStringLiteral("/api/organisation"), QString(), body),
                    CloudCreation::organisation(body));
}

CloudQueryInterface* CloudController::replaceOrganisation(qint64 id, const QByteArray& body)
{
    // PUT goes to the organisation path itself, while updateOrganisationInfo sends PATCH to its
    // info sub-path.
    return make(Verb::Put, withId("/api/organisation/%1", id), QString(), body);
}

CloudQueryInterface* CloudController::updateOrganisationInfo(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/organisation/%1/info", id), body);
}

CloudQueryInterface* CloudController::deleteOrganisation(qint64 id)
{
    return make(Verb::Delete, withId("/api/organisation/%1", id));
}

CloudQueryInterface* CloudController::getOrganisation(qint64 id)
{
    return make(Verb::Get, withId("/api/organisation/%1", id));
}

CloudQueryInterface* CloudController::getOrganisationInfo(qint64 id)
{
    return make(Verb::Get, withId("/api/organisation/%1/info", id));
}

CloudQueryInterface* CloudController::getOrganisationAccounts(qint64 id, int expand)
{
    return patch(withId("/api/organisation/%1/get_accounts", id), "{}", cloudExpandQuery(expand));
}

CloudQueryInterface* CloudController::inviteToOrganisation(qint64 id, const QByteArray& body)
{
    // Invitations are described by the organisation id and the body, like device tasks.
    return creating(patch(withId("/api/organisation/%1/invite", id), body), CloudCreation::invitation(id, body));
}

CloudQueryInterface* CloudController::getAllInvites(qint64 id, int expand)
{
    return patch(withId("/api/organisation/%1/get_all_invites", id), "{}", cloudExpandQuery(expand));
}

CloudQueryInterface* CloudController::getActiveInvites(qint64 id, int expand)
{
    return patch(withId("/api/organisation/%1/get_active_invites", id), "{}", cloudExpandQuery(expand));
}

CloudQueryInterface* CloudController::revokeInvite(qint64 id, const QByteArray& body)
{
    return patch(withId("/api/organisation/%1/revoke_invite", id), body);
}

// --- permission lists

CloudQueryInterface* CloudController::getOrganisationPermissionList()
{
    return make(Verb::Get, QStringLiteral("/api/info/permissions_organisation"));
}

CloudQueryInterface* CloudController::getKktPermissionList()
{
    return make(Verb::Get, QStringLiteral("/api/info/permissions_kkt"));
}

// --- tasks

CloudQueryInterface* CloudController::getTaskResult(qint64 id)
{
    // A task result is read with PATCH and an empty object body, not GET, as are get_request and
    // cancel below.
    return patch(withId("/api/task/%1/get_result", id));
}

CloudQueryInterface* CloudController::getTaskBody(qint64 id)
{
    return make(Verb::Get, withId("/api/task/%1/body", id));
}

CloudQueryInterface* CloudController::getTask(qint64 id)
{
    return make(Verb::Get, withId("/api/task/%1", id));
}

CloudQueryInterface* CloudController::getTaskRequest(qint64 id)
{
    return patch(withId("/api/task/%1/get_request", id));
}

CloudQueryInterface* CloudController::cancelTask(qint64 id)
{
    return patch(withId("/api/task/%1/cancel", id));
}
