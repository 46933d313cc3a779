#pragma once

#include "cloudunknownoutcomes.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;

// One HTTP request to the cloud service's REST interface. The controller's factories fill
// in the URL, the body and the Authorization value; the runner calls run() once and reads
// the outcome (reply body, network error, HTTP status) when finished() arrives.
// The verb classes below differ only in how the request goes out.
//
// A request that creates something leaves the program once. The HTTP layer re-sends a
// request by itself when its connection ends before the answer (a proxy's idle limit, a
// restarted node); the cloud may have carried out the first one. So a creating request goes
// out on a connection of its own (a manager of its own, never a kept-alive connection the
// server may have closed meanwhile), and its body is handed out once: any re-send then ends
// the reply with QNetworkReply::ContentReSendError instead of sending it a second time.
class CloudQueryInterface : public QObject
{
    Q_OBJECT

public:
    CloudQueryInterface(QNetworkAccessManager* manager, QObject* parent);
    // A request destroyed while its reply is still running (a cancelled dialog) aborts the
    // reply; nothing of it is reported.
    ~CloudQueryInterface() override;

    // Scheme, host and path; the query only when not empty, so that a URL without one has
    // no "?". `host` may carry a port ("host:port").
    void setUrl(const QString& scheme, const QString& host, const QString& path, const QString& query);
    // "Basic " and the Base64 of "login:password" in UTF-8.
    void setAuthorization(const QString& login, const QString& password);
    void setBody(const QByteArray& data) { requestBody = data; }
    // Milliseconds without a byte going out or coming in after which the request ends with
    // QNetworkReply::TimeoutError; 0 or less: no time-out.
    void setTransferTimeout(int ms) { transferTimeoutMs = ms; }
    int transferTimeout() const { return transferTimeoutMs; }
    // The request creates something on the server (a device, a task, an account, an
    // organisation, an invitation): when it ends without a definite answer, or is abandoned,
    // after it went out, the server may have done it all the same, and sending it again may
    // create a second one. The key says what and where (CloudUnknownOutcomes).
    void setCreation(const CloudCreation& what) { creationKey = what; }
    CloudCreation creation() const { return creationKey; }
    bool creates() const { return !creationKey.isNull(); }

    QUrl url() const { return requestUrl; }
    QByteArray authorization() const { return authorizationValue; }
    QByteArray body() const { return requestBody; }

    // The outcome, complete when finished() is emitted.
    QByteArray response() const { return responseBody; }
    // QNetworkReply::NetworkError; 0 when the platform reported no error.
    int networkError() const { return errorCode; }
    // The HTTP status; 0 when the reply carries none (no connection, TLS failure).
    int statusCode() const { return status; }
    // connected() has been emitted: the server may have the request.
    bool wentOut() const { return connectedSent; }

    // Sends the request; only the first call does anything.
    void run();

signals:
    // The exchange with the server has begun (the first bytes went out or came in, or the
    // TLS handshake is done, after which the request goes out at once); at most once per
    // request. From here on the server may have the request.
    void connected();
    void progress(qint64 received, qint64 total);
    void finished();

protected:
    // Sends the request through `via` with its body read from `body` (the shared manager and
    // a buffer; for a creating request its own manager and a device that hands its bytes out
    // once). A verb that carries no body leaves it unread.
    virtual QNetworkReply* send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body) = 0;

    QNetworkAccessManager* manager;

private:
    void onFinished();
    void onError(QNetworkReply::NetworkError code);
    void onSslErrors(const QList<QSslError>& errors);
    void markConnected();

    QUrl requestUrl;
    QByteArray authorizationValue;
    QByteArray requestBody;
    QByteArray responseBody;
    int errorCode = 0;
    int status = 0;
    int transferTimeoutMs = 0;
    CloudCreation creationKey;
    bool connectedSent = false;
    bool started = false;
    QPointer<QNetworkReply> reply;
};

class CloudQueryGet : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body) override;
};

class CloudQueryPost : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body) override;
};

class CloudQueryPut : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body) override;
};

// The access manager has no call of its own for PATCH: it goes out as a custom verb.
class CloudQueryPatch : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body) override;
};

class CloudQueryDelete : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body) override;
};
