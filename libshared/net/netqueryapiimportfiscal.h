#pragma once

#include "netquery.h"

// Copies one fiscal document out of the fiscal drive: command 404 with the document number
// opens the transfer, command 405 asks for more while the device answers with status 0, and
// status 5 closes it. The reply bodies joined are the document, returned as {"data": Base64};
// a transfer that closes without a byte ends with NoData.
class NetQueryApiImportFiscal : public NetQuery
{
public:
    static constexpr quint16 OpenCommand = 404;
    static constexpr quint16 NextCommand = 405;
    static constexpr quint16 StatusLast = 5;
    // No fiscal document comes near this; a device that keeps sending is cut off.
    static constexpr int MaxDocumentBytes = 1024 * 1024;
    static constexpr int MaxRequests = 65536;

    explicit NetQueryApiImportFiscal(int documentId, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    int step = 0;
    int documentId;
    QByteArray document;
    int requests = 0;
};
