#pragma once

#include "netquery.h"

// The fiscal drive's unconfirmed marking notifications (command 108, empty body): how many
// and the number of the first, keyed by tag name.
class NetQueryConfirmationState : public NetQuery
{
public:
    static constexpr quint16 Command = 108;

    using NetQuery::NetQuery;

    // The result object of a reply body; null when the body holds neither counter.
    static Json parse(const QByteArray& body);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;
};
