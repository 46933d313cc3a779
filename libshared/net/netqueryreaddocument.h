#pragma once

#include "netquery.h"

// Reads the document at an address of the device's document memory (command 13). The device
// hands a document out in pieces and names the position of the next piece (tag 46); position
// 0 closes the document. Result {"addr", "type", "size", "data" (Base64)}.
class NetQueryReadDocument : public NetQuery
{
public:
    static constexpr quint16 Command = 13;
    // No document comes near these; a device that keeps sending pieces is cut off.
    static constexpr int MaxDocumentBytes = 1024 * 1024;
    static constexpr int MaxPieces = 65536;

    NetQueryReadDocument(quint32 addrStart, quint32 addrStop, QObject* parent = nullptr);

    // The body of a piece request: start address, stop address, piece position.
    static QByteArray requestBody(quint32 addrStart, quint32 addrStop, quint16 position);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

    // The current document is complete in `document`: finish, or ask for the next one.
    virtual void documentDone();

    quint32 addrStart;
    quint32 addrStop;
    quint32 receiptSize = 0;
    quint16 position = 0;
    quint16 receiptType = 0;
    QByteArray document;

private:
    int pieces = 0;
};
