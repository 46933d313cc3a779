/*
 * Serves command 13 reads from a list of documents at fixed addresses. add fills the list, handle
 * looks up the requested address and replies with one piece and the position of the next, and
 * asked returns every request seen. One mutex guards both the documents and the log, so add,
 * handle and asked may be called from different threads.
 */
#include "fakemodelsdocuments.h"

FakeDocumentMemory::FakeDocumentMemory(quint32 size, int piece) : memorySize(size), pieceSize(piece) {}

void FakeDocumentMemory::add(quint32 address, quint16 type, quint32 size, const QByteArray& bytes)
{
    QMutexLocker lock(&mutex);
    documents.append(Document{address, type, size, bytes});
}

QByteArray FakeDocumentMemory::documentOfShift(quint16 shift, int fillerBytes)
{
    // Tags 100 and 103 carry a fixed u32 and filler of 'x' bytes; only the shift number varies.
    return faketlv::u32(100, 1609459200) + faketlv::u16(102, shift) + faketlv::item(103, QByteArray(fillerBytes, 'x'));
}

QList<FakeDocumentMemory::Asked> FakeDocumentMemory::asked() const
{
    QMutexLocker lock(&mutex);
    return log;
}

FakeReply FakeDocumentMemory::handle(const FakeRequest& request)
{
    QMutexLocker lock(&mutex);
    quint32 address = quint32(request.uintValue(44));
    const quint16 position = quint16(request.uintValue(46));
    log.append(Asked{address, quint32(request.uintValue(45)), position});
    // An address at or past memorySize wraps to 0.
    if (address >= memorySize)
        address = 0;
    for (const Document& doc : qAsConst(documents)) {
        if (doc.address != address)
            continue;
        const QByteArray piece = doc.bytes.mid(position, pieceSize);
        // With piece 64 and 150 bytes, positions 0, 64 and 128 yield 64, 64 and 22 bytes. The next
        // positions returned are 64, 128 and then 0, which marks the end.
        const int next = position + pieceSize < doc.bytes.size() ? position + pieceSize : 0;
        QByteArray body = faketlv::u32(44, doc.address) + faketlv::u16(47, doc.type)
                          + faketlv::u16(48, quint16(doc.size)) + faketlv::u16(46, quint16(next))
                          + faketlv::item(12, piece);
        return FakeReply::ok(body);
    }
    // When no document sits at the address, after wrapping, the reply is status 2.
    return FakeReply::withStatus(2);
}

void FakeDocumentMemory::install(FakeRegister& fake)
{
    // The handler captures this, so the memory must outlive the register's use of the handler.
    fake.setHandler(13, [this](const FakeRequest& r) { return handle(r); });
}
