/*
 * Runs a NetQuery either as a device exchange under the modal exchange dialog or directly with its
 * signals forwarded. QueryExchange adapts one query to the exchange interface: start() launches
 * it, and the reply is kept in response until the dialog returns. Both run() overloads end with
 * deleteLater() on the runner, so a runner serves one query. The query deletes itself when it
 * ends.
 */
#include "netqueryobject.h"

#include "core/logging.h"
#include "net/deviceexchange.h"
#include "net/netquery.h"
#include "widgets/exchangedialog.h"

namespace {

// One query as a device exchange, for the busy dialog every window runs its exchanges under.
class QueryExchange : public DeviceExchange
{
public:
    explicit QueryExchange(NetQuery* query) : DeviceExchange(nullptr), query(query) {}

    void start()
    {
        // The query is launched only when begin() succeeds; otherwise start() does nothing.
        if (begin())
            launch(query, [this](const QByteArray& reply) {
                response = reply;
                // The reply is stored before finish(), so it is in place by the time run() reads
                // the outcome.
                finish(Completed);
            });
    }

    QByteArray response;

private:
    NetQuery* query;
};

} // namespace

NetQueryObject::NetQueryObject(QObject* parent) : QObject(parent) {}

void NetQueryObject::run(NetQuery* query, QWidget* parent, const QString& title, bool cancelable)
{
    VLOG_FUNC();
    // With no query the runner emits nothing and still deletes itself.
    if (!query) {
        deleteLater();
        return;
    }
    connect(query, &NetQuery::finished, query, &QObject::deleteLater);
    connect(query, &NetQuery::cancelled, query, &QObject::deleteLater);
    // The exchange lives on this stack frame and the starter lambda captures it by reference. That
    // is valid only because exchangedialog::run returns after the exchange is over.
    QueryExchange exchange(query);
    exchangedialog::run(
        parent, exchange, [&exchange]() { exchange.start(); }, title,
        cancelable ? exchangedialog::Cancel::Offered : exchangedialog::Cancel::NotOffered);
    // Any other outcome emits neither signal; only the two outcomes checked here reach the caller.
    if (exchange.hasEnded() && exchange.outcome() == QueryExchange::Completed)
        emit finished(exchange.response);
    else if (exchange.outcome() == QueryExchange::Stopped)
        emit cancelled();
    deleteLater();
}

void NetQueryObject::run(NetQuery* query)
{
    VLOG_FUNC();
    if (!query) {
        deleteLater();
        return;
    }
    connect(query, &NetQuery::connected, this, &NetQueryObject::connected);
    connect(query, &NetQuery::updated, this, &NetQueryObject::updated);
    // This lambda is connected before the query's deleteLater, and deletion is deferred anyway, so
    // result(), errorText() and response() are read from a live query.
    connect(query, &NetQuery::finished, this, [this, query]() {
        if (query->result() != NetQuery::Done)
            emit error(query->result(), query->errorText());
        else
            emit finished(query->response());
    });
    connect(query, &NetQuery::finished, query, &QObject::deleteLater);
    connect(query, &NetQuery::finished, this, &QObject::deleteLater);
    query->run();
}
