#pragma once

#include "netquery.h"

// Counters of the fiscal drive's marking notifications (command 107 with notify_action):
// unconfirmed and exported notifications and the first number of each, keyed by tag name.
class NetQueryNotificationState : public NetQuery
{
public:
    static constexpr quint16 Command = 107;

    explicit NetQueryNotificationState(quint8 notifyAction, QObject* parent = nullptr);

    // The result object of a reply body; null when the body holds none of the counters.
    static Json parse(const QByteArray& body);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    quint8 notifyAction;
};
