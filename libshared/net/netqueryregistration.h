#pragma once

#include "netquery.h"

// Fiscal registration (command 103) with a body the registration wizard builds. A busy answer
// is final: a registration is never sent twice.
class NetQueryRegistration : public NetQuery
{
public:
    static constexpr quint16 Command = 103;

    using NetQuery::NetQuery;

protected:
    void prepare() override;
    void process() override;
};
