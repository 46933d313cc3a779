#include "cloudqueryobject.h"

#include "cloudqueryinterface.h"
#include "cloudrecords.h"
#include "core/json.h"
#include "core/logging.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

namespace {

void logFailure(const char* what, const QString& url, int statusCode, const QByteArray& response)
{
    VLOG_DEBUG(QStringLiteral("%1: %2").arg(QLatin1String(what), url));
    VLOG_DEBUG(QStringLiteral("http code: %1").arg(statusCode));
    VLOG_DEBUG(QStringLiteral("response: %1").arg(QString::fromUtf8(response)));
}

} // namespace

CloudQueryObject::CloudQueryObject(QObject* parent) : QObject(parent) {}

CloudQueryObject::Failure CloudQueryObject::failure(int networkError, int statusCode,
                                                    const QByteArray& response)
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

CloudQueryObject::Failure CloudQueryObject::failure(const CloudQueryInterface& request)
{
    // Silence until the time-out tells nothing of what became of a request that went out: a
    // request that creates something may have been carried out, and is not to be sent again
    // as if it had failed.
    if (request.creates() && request.networkError() == QNetworkReply::TimeoutError) {
        Failure f;
        f.code = request.statusCode();
        f.text = QStringLiteral("Облачный сервис не ответил вовремя (%1): неизвестно, выполнен ли запрос.\n"
                                "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.")
                     .arg(request.networkError());
        f.unknownOutcome = true;
        return f;
    }
    return failure(request.networkError(), request.statusCode(), request.response());
}

void CloudQueryObject::run(CloudQueryInterface* request)
{
    if (!request) {
        deleteLater();
        return;
    }
    connect(request, &CloudQueryInterface::connected, this, &CloudQueryObject::connected);
    connect(request, &CloudQueryInterface::finished, this, [this, request]() {
        if (request->networkError() != 0) {
            logFailure("query", request->url().query(), request->statusCode(),
                       request->response());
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

void CloudQueryObject::run(CloudQueryInterface* request, QWidget* parent, const QString& title)
{
    if (!request) {
        deleteLater();
        return;
    }
    ProgressDialog dialog(parent, ProgressDialog::busyFlags(), true);
    dialog.setLabelText(QStringLiteral("Подключение к облаку..."));
    dialog.connectedLabel = QStringLiteral("Обмен данными...");
    dialog.reset();

    // The platform dialog reports canceled() whenever it closes, also after a finish; only
    // a close before the request has finished abandons it.
    bool done = false;
    QPointer<CloudQueryInterface> guard(request);
    const QPointer<QWidget> boxParent(parent);
    const QString boxTitle = title;
    auto abandon = [this, guard, &done]() {
        if (!done && guard)
            guard->disconnect(this);
    };
    connect(&dialog, &QProgressDialog::canceled, this, abandon);
    connect(&dialog, &QProgressDialog::canceled, request, &QObject::deleteLater);
    connect(&dialog, &QProgressDialog::canceled, this, &QObject::deleteLater);
    connect(request, &CloudQueryInterface::connected, &dialog, &ProgressDialog::connected);
    connect(request, &CloudQueryInterface::finished, this,
            [this, request, &dialog, &done, boxParent, boxTitle]() {
                done = true;
                // Hidden before any box comes up.
                dialog.close();
                if (request->networkError() == 0) {
                    emit finished(request->statusCode(), request->response());
                    return;
                }
                logFailure("url", request->url().toString(), request->statusCode(),
                           request->response());
                const Failure f = failure(*request);
                if (!f.unknownOutcome) {
                    MessageBox::critical(boxParent, boxTitle, f.text, QMessageBox::Ok);
                    return;
                }
                const QPointer<CloudQueryObject> alive(this);
                emit outcomeUnknown();
                if (alive)
                    MessageBox::warning(boxParent, boxTitle, f.text, QMessageBox::Ok);
            });
    connect(request, &CloudQueryInterface::finished, request, &QObject::deleteLater);
    connect(request, &CloudQueryInterface::finished, this, &QObject::deleteLater);

    request->run();
    if (!done)
        dialog.exec();
    // However the dialog ended before the request finished (the cancel button, Escape, a
    // close from elsewhere), the request is abandoned: nothing of it is reported or reaches
    // the stack frame that is about to go.
    if (!done) {
        abandon();
        if (guard)
            guard->deleteLater();
        deleteLater();
    }
}

void CloudQueryObject::complete(CloudQueryInterface* request)
{
    if (request->networkError() == 0) {
        emit finished(request->statusCode(), request->response());
        return;
    }
    const Failure f = failure(*request);
    if (f.unknownOutcome) {
        const QPointer<CloudQueryObject> alive(this);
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
    const QString shortened = match.captured(1) + QLatin1Char('.') + match.captured(2).left(3)
        + match.captured(3);
    return QDateTime::fromString(shortened, Qt::ISODateWithMs);
}
