/*
 * Hands out stored documents in chunk-sized parts. 404 copies the named document into pending and
 * returns its first part, and each 405 returns the next part. The part that empties pending comes
 * with status 5 and closes the transfer.
 */
#include "fakemodelsfiscal.h"

void FakeFiscalQueue::add(quint32 documentId, const QByteArray& bytes)
{
    QMutexLocker lock(&mutex);
    documents.insert(documentId, bytes);
}

QList<quint32> FakeFiscalQueue::opened() const
{
    QMutexLocker lock(&mutex);
    return openLog;
}

FakeReply FakeFiscalQueue::handle(const FakeRequest& request)
{
    QMutexLocker lock(&mutex);
    if (request.command == 404) {
        const quint32 id = quint32(request.uintValue(20));
        openLog.append(id);
        // An unknown id leaves pending empty, so the first reply is status 5 with no bytes.
        pending = documents.value(id);
        open = true;
    } else if (!open) {
        // Any request other than 404 is refused with status 2 while no transfer is open.
        return FakeReply::withStatus(2);
    }
    const QByteArray part = pending.left(chunk);
    pending.remove(0, part.size());
    // A 250-byte document with chunk 100 gives 100 and 100 bytes under status 0, then 50 bytes
    // under status 5.
    if (pending.isEmpty()) {
        open = false;
        return FakeReply::withStatus(5, part);
    }
    return FakeReply::ok(part);
}

void FakeFiscalQueue::install(FakeRegister& fake)
{
    for (quint16 command : {404, 405})
        fake.setHandler(command, [this](const FakeRequest& r) { return handle(r); });
}
