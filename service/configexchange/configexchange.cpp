#include "configexchange.h"

#include "net/netcontroller.h"
#include "net/netquery.h"

ConfigExchange::ConfigExchange(NetController& controller, QObject* parent) : QObject(parent), controller(controller) {}

ConfigExchange::~ConfigExchange() = default;

bool ConfigExchange::begin()
{
    if (started || ended)
        return false;
    started = true;
    return true;
}

void ConfigExchange::run(NetQuery* query, const QueryRunner& runner)
{
    // Connected before the runner's own ends: the exchange has ended when the runner learns
    // of the query's end.
    connect(query, &NetQuery::finished, this, [this, query]() {
        if (query->result() != NetQuery::Done)
            finish(Failed, query->errorText());
        else
            takeReply(query->response());
    });
    connect(query, &NetQuery::cancelled, this, [this]() { finish(Stopped, QStringLiteral("Операция прервана")); });
    if (runner)
        runner(query);
    else
        query->run();
}

void ConfigExchange::finish(Outcome outcome, const QString& text)
{
    if (ended)
        return;
    ended = true;
    result = outcome;
    message = text;
    emit finished(outcome, text);
}
