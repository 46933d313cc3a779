#include "cloudqueryinterface.h"

#include "core/logging.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

CloudQueryInterface::CloudQueryInterface(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), manager(manager)
{
}

CloudQueryInterface::~CloudQueryInterface()
{
    if (reply) {
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
}

void CloudQueryInterface::setUrl(const QString& scheme, const QString& host, const QString& path, const QString& query)
{
    requestUrl.clear();
    requestUrl.setScheme(scheme);
    // The server setting may carry a port; user information in it would put a password
    // into the URL, so such a setting leaves the URL empty and the request fails.
    requestUrl.setAuthority(host);
    if (!requestUrl.userInfo().isEmpty()) {
        requestUrl.clear();
        return;
    }
    requestUrl.setPath(path, QUrl::DecodedMode);
    if (!query.isEmpty())
        requestUrl.setQuery(query, QUrl::TolerantMode);
}

void CloudQueryInterface::setAuthorization(const QString& login, const QString& password)
{
    const QByteArray credentials = (login + QLatin1Char(':') + password).toUtf8();
    authorizationValue = QByteArrayLiteral("Basic ") + credentials.toBase64();
}

void CloudQueryInterface::run()
{
    // One request, one reply: a second call would leave the first reply unwatched.
    if (started)
        return;
    started = true;
    errorCode = 0;
    status = 0;
    responseBody.clear();
    connectedSent = false;

    QNetworkRequest request(requestUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("accept"), QByteArrayLiteral("application/json"));
    if (!authorizationValue.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), authorizationValue);
    // Measured from the start and anew whenever bytes move, the connection and the TLS
    // handshake included.
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);

    reply = send(request, requestBody);
    QNetworkReply* r = reply.data();
    connect(r, &QNetworkReply::downloadProgress, this, &CloudQueryInterface::progress);
    connect(r, &QNetworkReply::finished, this, &CloudQueryInterface::onFinished);
    connect(r, &QNetworkReply::errorOccurred, this, &CloudQueryInterface::onError);
    connect(r, &QNetworkReply::sslErrors, this, &CloudQueryInterface::onSslErrors);
    connect(r, &QNetworkReply::finished, this, &CloudQueryInterface::finished);

    connect(r, &QNetworkReply::encrypted, this, &CloudQueryInterface::markConnected);
    connect(r, &QNetworkReply::metaDataChanged, this, &CloudQueryInterface::markConnected);
    connect(r, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            markConnected();
    });
}

void CloudQueryInterface::onFinished()
{
    QNetworkReply* r = qobject_cast<QNetworkReply*>(sender());
    if (!r)
        return;
    // A reply ended by its time-out is closed and has nothing to read.
    responseBody = r->isOpen() ? r->readAll() : QByteArray();
    status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The error signal comes first; this only covers a platform that would skip it.
    if (errorCode == 0 && r->error() != QNetworkReply::NoError)
        onError(r->error());
    r->deleteLater();
}

void CloudQueryInterface::onError(QNetworkReply::NetworkError code)
{
    // The platform ends a transfer that outlived its time-out as if it had been cancelled.
    // This request cancels its reply only when it is destroyed, and stops listening to it
    // first: a cancel heard here is the time-out.
    if (code == QNetworkReply::OperationCanceledError && transferTimeoutMs > 0)
        code = QNetworkReply::TimeoutError;
    errorCode = code;
    if (QNetworkReply* r = qobject_cast<QNetworkReply*>(sender()))
        status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

void CloudQueryInterface::onSslErrors(const QList<QSslError>& errors)
{
    // Logged only: the errors are not ignored, so the reply fails with the TLS error.
    VLOG_DEBUG(QStringLiteral("ssl errors VVV"));
    for (const QSslError& e : errors)
        VLOG_DEBUG(e.errorString());
}

void CloudQueryInterface::markConnected()
{
    if (connectedSent)
        return;
    connectedSent = true;
    emit connected();
}

QNetworkReply* CloudQueryGet::send(const QNetworkRequest& request, const QByteArray&)
{
    return manager->get(request);
}

QNetworkReply* CloudQueryPost::send(const QNetworkRequest& request, const QByteArray& body)
{
    return manager->post(request, body);
}

QNetworkReply* CloudQueryPut::send(const QNetworkRequest& request, const QByteArray& body)
{
    return manager->put(request, body);
}

QNetworkReply* CloudQueryPatch::send(const QNetworkRequest& request, const QByteArray& body)
{
    return manager->sendCustomRequest(request, QByteArrayLiteral("PATCH"), body);
}

QNetworkReply* CloudQueryDelete::send(const QNetworkRequest& request, const QByteArray&)
{
    return manager->deleteResource(request);
}
