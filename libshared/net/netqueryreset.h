#pragma once

#include "netquery.h"

// Restart of the device (command 15). A busy answer is final: the restart is never repeated.
class NetQueryReset : public NetQuery
{
public:
    static constexpr quint16 Command = 15;

    using NetQuery::NetQuery;

protected:
    void prepare() override;
    void process() override;
};
