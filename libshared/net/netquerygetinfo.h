#pragma once

#include "netquery.h"

// Device information (command 1): firmware version and build, flags, capacities, page size,
// boot-loader version and serial. Sent without the serial tag, so that a device known only by
// its address answers too.
class NetQueryGetInfo : public NetQuery
{
public:
    static constexpr quint16 Command = 1;

    using NetQuery::NetQuery;

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;
};
