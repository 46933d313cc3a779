/*
 * Runs one device query for a configuration exchange. takeReply is hooked to the query's response
 * before the query starts, either through the given runner or directly.
 */
#include "configexchange.h"

#include "net/netcontroller.h"
#include "net/netquery.h"

ConfigExchange::ConfigExchange(NetController& controller, QObject* parent)
    : DeviceExchange(parent), controller(controller)
{
}

ConfigExchange::~ConfigExchange() = default;

void ConfigExchange::run(NetQuery* query, const QueryRunner& runner)
{
    follow(query, [this](const QByteArray& response) { takeReply(response); });
    if (runner)
        runner(query);
    else
        query->run();
}
