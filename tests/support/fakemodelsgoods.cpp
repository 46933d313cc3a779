/*
 * Keeps goods entries in a map keyed by goods number; each value holds the entry's TLVs without
 * tag 129. handle dispatches 401 to read, 402 to write and 403 to remove under one mutex, and
 * write logs each batch. Because the map is ordered, reads and removals walk upwards from the
 * first number of the range.
 */
#include "fakemodelsgoods.h"

void FakeGoodsStore::put(quint16 id, const QByteArray& entryTlvs)
{
    QMutexLocker lock(&mutex);
    store.insert(id, entryTlvs);
}

QMap<quint16, QByteArray> FakeGoodsStore::entries() const
{
    QMutexLocker lock(&mutex);
    return store;
}

QList<FakeGoodsStore::Batch> FakeGoodsStore::batches() const
{
    QMutexLocker lock(&mutex);
    return batchLog;
}

FakeReply FakeGoodsStore::handle(const FakeRequest& request)
{
    QMutexLocker lock(&mutex);
    // read, write and remove take no lock of their own; they rely on the mutex held here.
    switch (request.command) {
    case 401:
        return read(request.body);
    case 402:
        return write(request.body);
    case 403:
        return remove(request.body);
    default:
        return FakeReply::withStatus(2);
    }
}

void FakeGoodsStore::install(FakeRegister& fake)
{
    for (quint16 command : {401, 402, 403})
        fake.setHandler(command, [this](const FakeRequest& r) { return handle(r); });
}

FakeReply FakeGoodsStore::read(const QByteArray& body)
{
    const QByteArray range = fakemodels::value(body, 131);
    const quint16 first = quint16(fakemodels::uintValue(range, 129));
    // Without a count, perReply alone limits the reply.
    const int wanted = fakemodels::has(range, 5) ? int(fakemodels::uintValue(range, 5)) : perReply;
    QByteArray reply;
    int sent = 0;
    // lowerBound starts at the first stored number not below first, so gaps are skipped. With
    // entries 1, 4, 9 and 12, first 2 and perReply 3, the reply holds 4, 9 and 12. A count of 0
    // gives an empty reply.
    for (auto it = store.lowerBound(first); it != store.end() && sent < qMin(perReply, wanted); ++it, ++sent)
        reply += faketlv::item(130, faketlv::u16(129, it.key()) + it.value());
    return FakeReply::ok(reply);
}

FakeReply FakeGoodsStore::write(const QByteArray& body)
{
    // Tag 136 must read as exactly 1 to empty the table. The table is cleared before the list is
    // checked, and a non-130 item returns status 2 while keeping the clearing and any entries
    // stored before it.
    const bool deleteBefore = fakemodels::uintValue(body, 136) == 1;
    if (deleteBefore)
        store.clear();
    const QByteArray list = fakemodels::value(body, 132);
    int count = 0;
    for (const auto& item : fakemodels::items(list)) {
        if (item.first != 130)
            return FakeReply::withStatus(2);
        QByteArray fields;
        for (const auto& field : fakemodels::items(item.second))
            if (field.first != 129)
                fields += faketlv::item(field.first, field.second);
        // An entry without tag 129 is stored under number 0, and a repeated number replaces the
        // older entry.
        store.insert(quint16(fakemodels::uintValue(item.second, 129)), fields);
        ++count;
    }
    // listBytes is the size of the whole tag-132 value, not the sum of the stored fields.
    batchLog.append(Batch{deleteBefore, count, list.size()});
    return FakeReply::ok();
}

FakeReply FakeGoodsStore::remove(const QByteArray& body)
{
    const QByteArray range = fakemodels::value(body, 131);
    const quint16 first = quint16(fakemodels::uintValue(range, 129));
    const bool counted = fakemodels::has(range, 5);
    const int count = int(fakemodels::uintValue(range, 5));
    for (auto it = store.lowerBound(first); it != store.end();) {
        // Without a count, everything from first upwards is removed. With first 5 and count 3,
        // numbers 5 to 7 are removed.
        if (counted && it.key() >= first + count)
            break;
        it = store.erase(it);
    }
    return FakeReply::ok();
}
