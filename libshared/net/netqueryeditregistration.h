#pragma once

#include "netquery.h"

// Registration data kept in the device (command 11): the prepared TLV body goes unchanged.
class NetQueryEditRegistration : public NetQuery
{
public:
    static constexpr quint16 Command = 11;

    using NetQuery::NetQuery;

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;
};
