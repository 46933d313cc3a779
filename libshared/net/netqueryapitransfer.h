#pragma once

#include "netquery.h"

// A block of data the device hands out in parts: an opening request, then a follow-up
// request with an empty body while the device answers status 0; status 5 carries the last
// part. The reply bodies joined are the result, returned as {"data": Base64}; a transfer
// that closes without a byte ends with NoData. Busy replies follow the busy rule of the
// concrete class.
class NetQueryApiTransfer : public NetQuery
{
public:
    // No fiscal document or report comes near this; a device that keeps sending is cut off.
    static constexpr int MaxTransferBytes = 1024 * 1024;
    static constexpr int MaxRequests = 65536;

protected:
    NetQueryApiTransfer(quint16 openCommand, quint16 nextCommand, QObject* parent);

    // The body of the opening request.
    virtual QByteArray openBody() const = 0;

    void prepare() override;
    void process() override;

private:
    const quint16 openCommand;
    const quint16 nextCommand;
    int step = 0;
    QByteArray collected;
    int requests = 0;
};
