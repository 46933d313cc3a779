#pragma once

#include "netquery.h"

// Device registration state (command 6): fiscal drive serial, registration number, tax
// systems, work modes, agent types, state flags and the device clock.
class NetQueryGetState : public NetQuery
{
public:
    static constexpr quint16 Command = 6;

    using NetQuery::NetQuery;

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;
};
