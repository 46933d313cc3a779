#pragma once

#include "netquery.h"

// Everything a configuration editor needs in one connection: the device information
// (command 1, without serial), the state (command 6) and the configuration image page by
// page (command 7). Result {"hwinfo", "state", "config" (Base64)}.
class NetQueryReadConfig : public NetQuery
{
public:
    using NetQuery::NetQuery;

    // The "state" object of a state reply body: the state query's fields plus the format
    // version; null when the body holds none of them.
    static Json stateToJson(const QByteArray& body);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    quint16 page = 0;
    int step = 0;
    QByteArray info;
    QByteArray state;
    QByteArray config;
    int pageReplies = 0;
};
