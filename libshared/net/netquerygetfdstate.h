#pragma once

#include "netquery.h"

// State of the fiscal drive (command 104): serial, last document, phase and flags, shift,
// waiting documents, expiry, registrations and format versions, keyed by tag name.
class NetQueryGetFdState : public NetQuery
{
public:
    static constexpr quint16 Command = 104;

    using NetQuery::NetQuery;

    // The result object of a reply body; null when the body holds none of the fields.
    static Json parse(const QByteArray& body);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;
};
