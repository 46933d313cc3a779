#include "netqueryreadshiftdocuments.h"

#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"

NetQueryReadShiftDocuments::NetQueryReadShiftDocuments(quint16 shift, quint32 first, quint32 last, QObject* parent)
    : NetQueryReadDocument(first, last, parent), shiftId(shift), wrap(first > last), requestedAddress(first)
{
}

int* NetQueryReadShiftDocuments::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryReadShiftDocuments::documentDone()
{
    TLVParser parser(TLVDictionaryRegistry::instance().document);
    parser.parse(document);
    if (parser.toUInt(tags::FdOverflow, 0) != shiftId) {
        finish(documents);
        return;
    }
    totalBytes += document.size();
    if (totalBytes > MaxTotalBytes) {
        finish(ProtocolError);
        return;
    }
    if (!documents.is_array())
        documents = Json::array();
    documents.push_back(Json{{"type", receiptType}, {"data", document.toBase64().toStdString()}});

    if (addrStop == 0)
        addrStop = addrStart;
    const bool atStart = addrStart == 0;
    bool goOn;
    if (!atStart) {
        addrStart += receiptSize;
        goOn = wrap ? addrStart > addrStop : addrStart < addrStop;
    } else {
        // The document lay at the start of the memory: from here on the read stops at the
        // stop address.
        addrStart = receiptSize;
        wrap = false;
        goOn = addrStart < addrStop;
    }
    if (goOn) {
        // A device reporting a size of 0, or an address behind the one asked for, would keep
        // the read on the same documents for ever.
        const bool advanced = addrStart > requestedAddress || (atStart && !passedStart);
        if (!advanced) {
            VLOG_WARNING(QStringLiteral("document address %1 does not advance").arg(addrStart));
            goOn = false;
        }
        passedStart = passedStart || atStart;
    }
    if (!goOn) {
        finish(documents);
        return;
    }
    requestedAddress = addrStart;
    document.clear();
    prepare();
    send();
}
