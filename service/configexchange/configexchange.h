#pragma once

#include "net/deviceexchange.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class NetController;
class NetQuery;

// What the reading and the writing of a device's configuration share: one device query,
// handed out by the query factory it is given and run to its end, and one end of the
// exchange with its outcome and a text for the user.
//
// A window runs the exchange under its busy dialog, which reports a failed or stopped query
// itself, so the window shows only the other ends. The query goes through a runner when one
// is given (a test stops it there); without one it simply starts.
class ConfigExchange : public DeviceExchange
{
    Q_OBJECT

public:
    // Runs a query to its end.
    using QueryRunner = std::function<void(NetQuery* query)>;

    ~ConfigExchange() override;

protected:
    ConfigExchange(NetController& controller, QObject* parent);

    // Runs query through runner (or starts it); takeReply() gets the response of a query
    // that succeeded, the other ends end the exchange here.
    void run(NetQuery* query, const QueryRunner& runner);
    virtual void takeReply(const QByteArray& response) = 0;

    NetController& controller;
};
