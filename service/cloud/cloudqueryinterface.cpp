#include "cloudqueryinterface.h"

#include "core/logging.h"

#include <QBuffer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <cstring>

namespace {

// The body of a creating request. The HTTP layer sends a body from a sequential device as a
// stream, without a copy of its own, when the request forbids buffering and carries its
// length; to send the request again it must rewind the device, and this one cannot be
// rewound once a byte has left it: the layer then ends the reply with ContentReSendError.
// Before the first byte is read the device is at its start, and a rewind is no second
// sending.
class OnceReadBody : public QIODevice
{
public:
    explicit OnceReadBody(const QByteArray& data) : data(data) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return data.size() - handedOut + QIODevice::bytesAvailable(); }
    // Answered here: the base would try a seek, which a sequential device refuses with a warning.
    bool reset() override { return handedOut == 0; }

protected:
    qint64 readData(char* out, qint64 maxSize) override
    {
        const qint64 left = data.size() - handedOut;
        // The end of the stream; 0 would mean "more later".
        if (left <= 0)
            return -1;
        const qint64 n = qMin(maxSize, left);
        if (n <= 0)
            return 0;
        std::memcpy(out, data.constData() + handedOut, size_t(n));
        handedOut += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray data;
    qint64 handedOut = 0;
};

} // namespace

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

    QNetworkAccessManager* via = manager;
    QIODevice* body = nullptr;
    if (creates()) {
        // The manager is this request's alone, so its connection is new; the proxy and the
        // TLS configuration are the process's, as for every other request.
        via = new QNetworkAccessManager(this);
        body = new OnceReadBody(requestBody);
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, qlonglong(requestBody.size()));
    } else {
        auto* buffer = new QBuffer;
        buffer->setData(requestBody);
        buffer->open(QIODevice::ReadOnly);
        body = buffer;
    }
    QNetworkReply* r = send(*via, request, body);
    // The reply reads it from this thread for as long as it runs.
    body->setParent(r);
    reply = r;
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

QNetworkReply* CloudQueryGet::send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice*)
{
    return via.get(request);
}

QNetworkReply* CloudQueryPost::send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body)
{
    return via.post(request, body);
}

QNetworkReply* CloudQueryPut::send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body)
{
    return via.put(request, body);
}

QNetworkReply* CloudQueryPatch::send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice* body)
{
    return via.sendCustomRequest(request, QByteArrayLiteral("PATCH"), body);
}

QNetworkReply* CloudQueryDelete::send(QNetworkAccessManager& via, const QNetworkRequest& request, QIODevice*)
{
    return via.deleteResource(request);
}
