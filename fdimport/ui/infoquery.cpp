/*
 * Runs one device-information query synchronously for the caller. It starts the query and, unless
 * the answer came at once, blocks in a modal progress dialog until the query finishes, the user
 * cancels or the expiry passes. Flags set by the signal lambdas decide the outcome once exec
 * returns.
 */
#include "infoquery.h"

#include "net/netcontroller.h"
#include "net/netquerygetinfo.h"
#include "widgets/netprogressdialog.h"

#include <QPointer>

// The default reply time-out plus a 15-second margin, so the query's own time-out normally ends
// the wait first.
int infoQueryExpiryMs = NetQuery::DefaultReplyTimeout + 15000;

InfoOutcome queryDeviceInfo(QWidget* parent, NetController* controller, const QString& address)
{
    // An empty serial: the device is addressed by address alone.
    controller->setDevice(address, QString());
    QPointer<NetQueryGetInfo> query = controller->getInfo();
    query->setReplyTimeout(NetQuery::DefaultReplyTimeout);

    NetProgressDialog progress(parent, false);
    progress.setWindowTitle(QStringLiteral("Запрос сведений о ККТ"));
    progress.setLabelText(QStringLiteral("Подключение к ККТ..."));
    progress.connectedLabel = QStringLiteral("Обмен данными...");
    progress.expiryMs = infoQueryExpiryMs;
    progress.reset();

    InfoOutcome outcome;
    bool answered = false;
    bool cancelled = false;
    bool expired = false;
    // The lambdas capture locals by reference. They are connected with progress as context, so the
    // connections go with the dialog when the function returns.
    QObject::connect(query, &NetQuery::finished, &progress, [&]() {
        answered = true;
        outcome.code = query->result();
        outcome.response = query->response();
        progress.close();
    });
    QObject::connect(query, &NetQuery::connected, &progress, &NetProgressDialog::onConnect);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&]() {
        cancelled = true;
        if (query)
            query->stop();
    });
    // Closing a progress dialog counts as cancelling it: the expiry is told apart.
    QObject::connect(&progress, &ProgressDialog::timeout, &progress, [&]() { expired = true; });
    query->run();
    // A query that finished inside run() has already set answered, and the dialog is never shown.
    if (!answered)
        progress.exec();
    if (answered)
        return outcome;
    // Cancelled, or the wait ran out: the query is dropped and deletes itself.
    if (query && !query->isEnded())
        query->stop();
    // The expiry also counts as a cancel, so expired wins. Only a real cancel sets cancelled,
    // while both paths get the network error code.
    outcome.cancelled = cancelled && !expired;
    outcome.code = NetQuery::NetworkError;
    outcome.response.clear();
    return outcome;
}
