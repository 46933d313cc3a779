#include "cloudqueryrunner.h"

#include "cloudcontroller.h"
#include "cloudjson.h"
#include "cloudqueryinterface.h"
#include "core/json.h"
#include "core/logging.h"

#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

CloudQueryRunner::CloudQueryRunner(QObject* parent) : QObject(parent) {}

CloudQueryRunner::~CloudQueryRunner()
{
    // The window that asked went away, or its requests were abandoned: no one hears of it,
    // but a request that may have been carried out is not forgotten.
    giveUp();
}

void CloudQueryRunner::follow(CloudQueryInterface* request)
{
    creation = request->creation();
    sent = false;
    over = false;
    connect(request, &CloudQueryInterface::connected, this, [this]() { sent = true; });
}

void CloudQueryRunner::settle(const CloudQueryInterface& request, const Failure* failed)
{
    over = true;
    if (!request.creates())
        return;
    CloudUnknownOutcomes& unknown = CloudController::instance()->unknownOutcomes();
    if (!failed)
        unknown.forget(request.creation());
    else if (failed->unknownOutcome)
        unknown.remember(request.creation());
}

bool CloudQueryRunner::giveUp()
{
    if (over)
        return false;
    over = true;
    if (creation.isNull() || !sent)
        return false;
    CloudController::instance()->unknownOutcomes().remember(creation);
    return true;
}

namespace {

// The warning of an unknown outcome: what happened, then what it means for the user.
QString unknownOutcomeText(const QString& what)
{
    return what
           + QStringLiteral(": неизвестно, выполнен ли запрос.\n"
                            "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.");
}

} // namespace

QString CloudQueryRunner::abandonedText()
{
    return unknownOutcomeText(QStringLiteral("Ожидание ответа облачного сервиса прервано"));
}

void CloudQueryRunner::logFailure(const char* what, const QString& url, int statusCode, const QByteArray& response)
{
    VLOG_DEBUG(QStringLiteral("%1: %2").arg(QLatin1String(what), url));
    VLOG_DEBUG(QStringLiteral("http code: %1").arg(statusCode));
    VLOG_DEBUG(QStringLiteral("response: %1").arg(QString::fromUtf8(response)));
}

CloudQueryRunner::Failure CloudQueryRunner::failure(int networkError, int statusCode, const QByteArray& response)
{
    switch (statusCode) {
    case 500:
        return {500, QStringLiteral("Ошибка сервера. Повторите попытку через 10 сек")};
    case 520:
        return {520, QStringLiteral("Ошибка приложения. Обратитесь в техподдержку")};
    case 401:
        return {401, QStringLiteral("Ошибка авторизации")};
    default:
        break;
    }
    if (statusCode != 0 && !response.isEmpty()) {
        QString message;
        // An error page that is not JSON (a proxy's HTML, say) or an "error" of another
        // type says nothing usable.
        Json body;
        if (velmora::parseJson(response, body)) {
            try {
                message = jsonString(body, "error");
            } catch (const nlohmann::json::exception&) {
                message.clear();
            }
        }
        if (message.isEmpty())
            message = QStringLiteral("Неизвестная ошибка");
        return {statusCode, message};
    }
    return {statusCode, QStringLiteral("Ошибка сетевого подключения (%1)").arg(networkError)};
}

CloudQueryRunner::Failure CloudQueryRunner::failure(const CloudQueryInterface& request)
{
    // A request that creates something may have been carried out whenever it ends without a
    // definite answer of the cloud's application once it had gone out: silence until the
    // time-out, a connection closed or reset before the answer (the HTTP layer does not send
    // it again) or a gateway that gave up waiting for the application. It is not to be sent
    // again as if it had failed. A request that never went out (no connection, or one that
    // hung until the time-out) stays a plain failure.
    if (request.creates() && request.wentOut()) {
        const int error = request.networkError();
        const int status = request.statusCode();
        QString text;
        if (error == QNetworkReply::TimeoutError)
            text = unknownOutcomeText(QStringLiteral("Облачный сервис не ответил вовремя (%1)").arg(error));
        else if (status == 0)
            text =
                unknownOutcomeText(QStringLiteral("Соединение с облачным сервисом прервано до ответа (%1)").arg(error));
        else if (status == 502 || status == 504)
            text = unknownOutcomeText(QStringLiteral("Шлюз облачного сервиса не дождался ответа (%1)").arg(status));
        if (!text.isEmpty()) {
            Failure f;
            f.code = status;
            f.text = text;
            f.unknownOutcome = true;
            return f;
        }
    }
    return failure(request.networkError(), request.statusCode(), request.response());
}

void CloudQueryRunner::run(CloudQueryInterface* request)
{
    if (!request) {
        deleteLater();
        return;
    }
    follow(request);
    connect(request, &CloudQueryInterface::connected, this, &CloudQueryRunner::connected);
    connect(request, &CloudQueryInterface::finished, this, [this, request]() {
        if (request->networkError() != 0) {
            logFailure("query", request->url().query(), request->statusCode(), request->response());
        }
        complete(request);
    });
    connect(request, &CloudQueryInterface::finished, request, &QObject::deleteLater);
    connect(request, &CloudQueryInterface::finished, this, &QObject::deleteLater);
    // A runner ended before its report (its window closed) takes the request with it: the
    // request's end aborts the reply instead of leaving it to finish unwatched.
    connect(this, &QObject::destroyed, request, &QObject::deleteLater);
    request->run();
}

void CloudQueryRunner::complete(CloudQueryInterface* request)
{
    if (request->networkError() == 0) {
        settle(*request, nullptr);
        emit finished(request->statusCode(), request->response());
        return;
    }
    const Failure f = failure(*request);
    settle(*request, &f);
    if (f.unknownOutcome) {
        const QPointer<CloudQueryRunner> alive(this);
        emit outcomeUnknown();
        if (!alive)
            return;
    }
    emit error(f.code, f.text);
}

QDateTime cloudDateTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("(.+)\\.(\\d{6})(.+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const QString shortened = match.captured(1) + QLatin1Char('.') + match.captured(2).left(3) + match.captured(3);
    return QDateTime::fromString(shortened, Qt::ISODateWithMs);
}
