#pragma once

#include "netquery.h"

// Closes the open shift (command 106) on behalf of a device user. A busy answer is final:
// the close is never sent twice.
class NetQueryCloseShift : public NetQuery
{
public:
    static constexpr quint16 Command = 106;

    NetQueryCloseShift(quint16 userId, bool force, QObject* parent = nullptr);

    // The body of the close requests: the user number, and the force flag only when set
    // (the device reads a present flag as "force", whatever its value).
    static QByteArray closeBody(quint16 userId, bool force);

protected:
    void prepare() override;
    void process() override;

private:
    int userId;
    bool force;
};
