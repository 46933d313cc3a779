#pragma once

#include "fakemodels.h"

// The device's document memory read with command 13: documents lie at addresses, each with
// a type and a size, and are handed out in pieces. A request names an address (tag 44), the
// stop address (tag 45) and the position of the piece (tag 46, 0 for the first); the reply
// carries the document's address (44), type (47), size (48), the piece (12) and the position
// of the next piece (46, 0 after the last piece). An address at or past the end of the memory
// runs on at its start: the reply names the document at address 0.
class FakeDocumentMemory
{
public:
    struct Document {
        quint32 address;
        quint16 type;
        quint32 size;
        QByteArray bytes;
    };
    struct Asked {
        quint32 address;
        quint32 stop;
        quint16 position;
    };

    explicit FakeDocumentMemory(quint32 memorySize, int pieceSize = 64);

    void add(quint32 address, quint16 type, quint32 size, const QByteArray& bytes);
    // A document body in the document tags: shift number (102) and some filler.
    static QByteArray documentOfShift(quint16 shift, int fillerBytes = 20);

    QList<Asked> asked() const;

    FakeReply handle(const FakeRequest& request);
    void install(FakeRegister& fake);

private:
    quint32 memorySize;
    int pieceSize;
    mutable QMutex mutex;
    QList<Document> documents;
    QList<Asked> log;
};
