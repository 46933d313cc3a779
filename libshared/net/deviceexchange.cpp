/*
 * Base of the exchanges that run once. A subclass calls begin() once, then launch() or follow()
 * for each query, and each reply callback either follows the next query or calls finish(). The
 * ended flag lets only the first end through. current lets requestStop() and the destructor reach
 * the query that is running.
 */
#include "deviceexchange.h"

#include "core/logging.h"
#include "netquery.h"

DeviceExchange::DeviceExchange(QObject* parent) : QObject(parent) {}

DeviceExchange::~DeviceExchange()
{
    if (current) {
        // The query ends and deletes itself; its end no longer reaches this exchange.
        disconnect(current, nullptr, this, nullptr);
        current->stop();
    }
}

bool DeviceExchange::begin()
{
    if (started || ended)
        return false;
    started = true;
    running = true;
    return true;
}

void DeviceExchange::follow(NetQuery* query, const std::function<void(const QByteArray&)>& takeReply)
{
    current = query;
    connect(query, &NetQuery::connected, this, &DeviceExchange::connected);
    connect(query, &NetQuery::updated, this, &DeviceExchange::updated);
    connect(query, &NetQuery::finished, this, [this, query, takeReply]() {
        // Cleared before any end, so a requestStop() from a slot of finished() finds no query.
        current.clear();
        if (query->result() != NetQuery::Done) {
            VLOG_DEBUG(QStringLiteral("error (net): %1").arg(query->result()));
            finish(Failed, query->errorText(), DeviceQuery);
            return;
        }
        takeReply(query->response());
    });
    connect(query, &NetQuery::cancelled, this, [this]() {
        current.clear();
        finish(Stopped, QStringLiteral("Операция прервана"));
    });
}

void DeviceExchange::launch(NetQuery* query, const std::function<void(const QByteArray&)>& takeReply)
{
    VLOG_FUNC();
    // The signals are connected before run(), so nothing the query emits is missed.
    follow(query, takeReply);
    query->run();
}

void DeviceExchange::requestStop()
{
    // The query ends at once: cancelled() comes before stop() returns.
    if (current && !current->isEnded())
        current->stop();
}

void DeviceExchange::finish(Outcome outcome, const QString& text, Detail detail)
{
    if (ended)
        return;
    ended = true;
    running = false;
    result = outcome;
    where = detail;
    // All state is set before the signal, so slots of finished() already read the new outcome(),
    // detail() and text().
    message = text;
    emit finished(outcome, text);
}
