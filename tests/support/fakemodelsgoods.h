#pragma once

#include "fakemodels.h"

#include <QMap>

// The device's goods table in its API form. Command 401 answers a range (tag 131: first goods
// number 129, optional count 5) with up to `perReply` entries (tag 130 each) numbered from
// the range start upwards; command 402 takes a list (tag 132 of tag-130 entries, keyed by
// their tag 129), emptying the table first when tag 136 is set; command 403 deletes a range.
class FakeGoodsStore
{
public:
    struct Batch {
        bool deleteBefore;
        int entries;
        int listBytes;
    };

    int perReply = 3;

    void put(quint16 id, const QByteArray& entryTlvs);
    QMap<quint16, QByteArray> entries() const;
    QList<Batch> batches() const;

    FakeReply handle(const FakeRequest& request);
    void install(FakeRegister& fake);

private:
    FakeReply read(const QByteArray& body);
    FakeReply write(const QByteArray& body);
    FakeReply remove(const QByteArray& body);

    mutable QMutex mutex;
    QMap<quint16, QByteArray> store;
    QList<Batch> batchLog;
};
