#pragma once

#include "netqueryapitransfer.h"

// Copies one fiscal document out of the fiscal drive: command 404 with the document number
// opens the transfer, command 405 asks for more while the device answers with status 0, and
// status 5 closes it. The reply bodies joined are the document, returned as {"data": Base64};
// a transfer that closes without a byte ends with NoData.
class NetQueryApiImportFiscal : public NetQueryApiTransfer
{
public:
    static constexpr quint16 OpenCommand = 404;
    static constexpr quint16 NextCommand = 405;
    static constexpr int MaxDocumentBytes = MaxTransferBytes;

    explicit NetQueryApiImportFiscal(int documentId, QObject* parent = nullptr);

protected:
    QByteArray openBody() const override;
    int* busyCounter() override;

private:
    int documentId;
};
