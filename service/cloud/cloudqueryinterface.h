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

class QNetworkAccessManager;
class QNetworkRequest;

// One HTTP request to the cloud service's REST interface. The controller's factories fill
// in the URL, the body and the Authorization value; the runner calls run() once and reads
// the outcome (reply body, network error, HTTP status) when finished() arrives.
// The verb classes below differ only in how the request goes out.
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
    // organisation, an invitation): when it ends without an answer in time, or is abandoned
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
    virtual QNetworkReply* send(const QNetworkRequest& request, const QByteArray& body) = 0;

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
    QNetworkReply* send(const QNetworkRequest& request, const QByteArray& body) override;
};

class CloudQueryPost : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(const QNetworkRequest& request, const QByteArray& body) override;
};

class CloudQueryPut : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(const QNetworkRequest& request, const QByteArray& body) override;
};

// The access manager has no call of its own for PATCH: it goes out as a custom verb.
class CloudQueryPatch : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(const QNetworkRequest& request, const QByteArray& body) override;
};

class CloudQueryDelete : public CloudQueryInterface
{
    Q_OBJECT
public:
    using CloudQueryInterface::CloudQueryInterface;

protected:
    QNetworkReply* send(const QNetworkRequest& request, const QByteArray& body) override;
};
