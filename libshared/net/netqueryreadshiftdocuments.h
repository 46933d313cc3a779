#pragma once

#include "netqueryreaddocument.h"

// Reads every document of one shift from the document memory (command 13), in memory order
// from the shift's first document, running on from the end of the memory to its start when
// the shift wraps round. Stops at the stop address or at the first document of another
// shift. Result: [{"type", "data" (Base64)}, ...], empty text when no document was added.
class NetQueryReadShiftDocuments : public NetQueryReadDocument
{
public:
    static constexpr int MaxTotalBytes = 16 * 1024 * 1024;

    NetQueryReadShiftDocuments(quint16 shift, quint32 firstAddress, quint32 lastAddress, QObject* parent = nullptr);

    bool wraps() const { return wrap; }

protected:
    void documentDone() override;
    int* busyCounter() override;

private:
    quint16 shiftId;
    bool wrap;
    Json documents;
    qint64 totalBytes = 0;
    // The address of the last document request, and whether the read already passed the
    // start of the memory: apart from that one step back, the addresses must go up.
    quint32 requestedAddress;
    bool passedStart = false;
};
