#pragma once

#include "cloudunknownoutcomes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class CloudQueryInterface;
class QNetworkAccessManager;

// The one point through which the service utility talks to the cloud service: the server,
// the credentials of the signed-in user, that user's account id, the one network access
// manager of the cloud client, and one factory per REST endpoint.
//
// A factory returns a request that has not been started, a child of the controller; the
// caller hands it at once to a CloudQueryObject, which runs it and deletes it. A request
// carries the credentials of the moment it was made.
//
// Ids are 64-bit throughout: the service hands out task, account, device and organisation
// ids above 2^31.
//
// The requests that create something (a device, an account, an organisation, a device task,
// an invitation) say what (CloudQueryInterface::creation): each goes out once, and the runner
// tells a time-out of one of them, or any other end without a definite answer after it went
// out, as an unknown outcome, not as a failure, and keeps it in unknownOutcomes(), which every
// window asks before it sends such a request again.
class CloudController : public QObject
{
public:
    // The process-wide controller, created on first use.
    static CloudController* instance();

    // The cloud server of this installation when the settings name none. A placeholder
    // that never resolves: a real server comes from the setting.
    static QString defaultHost();
    // The server of the settings: key "host" of group "cloud-settings", or defaultHost().
    // "host:port" is accepted.
    static QString configuredHost();

    // Scheme "https", or "http" (with a warning in the log: logins and passwords then
    // travel unencrypted); host name with an optional ":port".
    void setServer(const QString& scheme, const QString& host);
    // Start-up form: the configured host over https, or over http with the command-line
    // option "no-ssl"; with it the configured request time-out.
    void setServerFromSettings(bool noSsl)
    {
        setServer(noSsl ? QStringLiteral("http") : QStringLiteral("https"), configuredHost());
        setTransferTimeout(configuredTransferTimeout());
    }
    QString scheme() const { return serverScheme; }
    QString host() const { return serverHost; }

    // How long a request may wait without a byte going out or coming in before it ends
    // with the platform's time-out error, so that no request waits for ever on a server
    // that stopped answering.
    static constexpr int DefaultTransferTimeout = 30000;
    // The time-out of the settings: key "timeout" of group "cloud-settings", in seconds
    // (1 to 86400), as milliseconds; DefaultTransferTimeout when unset or out of range.
    static int configuredTransferTimeout();
    // Milliseconds; later requests carry it. 0 or less: no time-out.
    void setTransferTimeout(int ms) { requestTimeout = ms; }
    int transferTimeout() const { return requestTimeout; }

    // Later requests carry these; cached connections and authentication of the previous
    // user are dropped.
    void setCredentials(const QString& login, const QString& password);
    QString login() const { return userLogin; }

    // Both credentials as one value, so that a sign-in that fails can put the previous
    // ones back. Kept in memory only; never written to a log or a file.
    struct Credentials {
        QString login;
        QString password;
    };
    Credentials credentials() const { return {userLogin, userPassword}; }
    void setCredentials(const Credentials& value) { setCredentials(value.login, value.password); }

    QNetworkAccessManager* networkManager() const { return manager; }

    // The creating requests of this run whose outcome is not known.
    CloudUnknownOutcomes& unknownOutcomes() { return outcomes; }

    // Id of the signed-in account; 0 means nobody is signed in. The login dialog sets it.
    qint64 accountId = 0;

    // --- devices (/api/kkt) ---
    CloudQueryInterface* getKktList();
    CloudQueryInterface* createKkt(const QByteArray& body);
    CloudQueryInterface* generateInitToken(qint64 id);
    // Body: {"task_type": one of the task types, "body": the payload as Base64}.
    CloudQueryInterface* addTask(qint64 id, const QByteArray& body);
    CloudQueryInterface* deleteKkt(qint64 id);
    // Body: {"task_state": [state names]}; an empty array asks for every state.
    CloudQueryInterface* getTasks(qint64 id, const QByteArray& body);
    CloudQueryInterface* getKkt(qint64 id, int expand);
    CloudQueryInterface* getKktInfo(qint64 id);
    CloudQueryInterface* getKktAccounts(qint64 id, int expand);
    CloudQueryInterface* updateKktInfo(qint64 id, const QByteArray& body);
    CloudQueryInterface* cancelAllTasks(qint64 id);

    // --- accounts (/api/account) ---
    // Sent without Authorization.
    CloudQueryInterface* createAccount(const QByteArray& body);
    CloudQueryInterface* getCurrentAccount(int expand);
    CloudQueryInterface* getOrganisationPermissions(qint64 id, const QByteArray& body);
    CloudQueryInterface* getKktPermissions(qint64 id, const QByteArray& body);
    CloudQueryInterface* grantOrganisation(qint64 id, const QByteArray& body);
    CloudQueryInterface* revokeOrganisation(qint64 id, const QByteArray& body);
    CloudQueryInterface* revokeOrganisationAll(qint64 id, const QByteArray& body);
    CloudQueryInterface* updateAccountInfo(qint64 id, const QByteArray& body);
    CloudQueryInterface* grantKkt(qint64 id, const QByteArray& body);
    CloudQueryInterface* revokeKkt(qint64 id, const QByteArray& body);

    // --- organisations (/api/organisation) ---
    CloudQueryInterface* getOrganisationList(int expand);
    CloudQueryInterface* createOrganisation(const QByteArray& body);
    CloudQueryInterface* replaceOrganisation(qint64 id, const QByteArray& body);
    CloudQueryInterface* updateOrganisationInfo(qint64 id, const QByteArray& body);
    CloudQueryInterface* deleteOrganisation(qint64 id);
    CloudQueryInterface* getOrganisation(qint64 id);
    CloudQueryInterface* getOrganisationInfo(qint64 id);
    CloudQueryInterface* getOrganisationAccounts(qint64 id, int expand);
    CloudQueryInterface* inviteToOrganisation(qint64 id, const QByteArray& body);
    CloudQueryInterface* getAllInvites(qint64 id, int expand);
    CloudQueryInterface* getActiveInvites(qint64 id, int expand);
    CloudQueryInterface* revokeInvite(qint64 id, const QByteArray& body);

    // --- permission lists (/api/info) ---
    CloudQueryInterface* getOrganisationPermissionList();
    CloudQueryInterface* getKktPermissionList();

    // --- tasks (/api/task) ---
    CloudQueryInterface* getTaskResult(qint64 id);
    CloudQueryInterface* getTaskBody(qint64 id);
    CloudQueryInterface* getTask(qint64 id);
    CloudQueryInterface* getTaskRequest(qint64 id);
    CloudQueryInterface* cancelTask(qint64 id);

private:
    CloudController();

    enum class Verb { Get, Post, Put, Patch, Delete };
    enum class Auth { Basic, None };
    CloudQueryInterface* make(Verb verb, const QString& path, const QString& query = QString(),
                              const QByteArray& body = QByteArray(), Auth auth = Auth::Basic);
    // A request that creates `what`, which is never sent again blindly (CloudQueryInterface::creation).
    static CloudQueryInterface* creating(CloudQueryInterface* request, const CloudCreation& what);
    CloudQueryInterface* patch(const QString& path, const QByteArray& body = "{}", const QString& query = QString());

    QString serverScheme;
    QString serverHost;
    QString userLogin;
    QString userPassword;
    int requestTimeout = DefaultTransferTimeout;
    QNetworkAccessManager* manager;
    CloudUnknownOutcomes outcomes;
};

// The query of the factories with an expand value: "expand=info" for 1, "expand=object" for
// 2, "expand=full" for 3, empty for anything else.
QString cloudExpandQuery(int expand);
