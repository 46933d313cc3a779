#pragma once

#include "netquery.h"

#include <QList>

// Writes goods entries in the device's API form: the information request (command 1, without
// serial) gives the capacity to check, then the entries go in batches (command 402), each a
// list of tag-130 items closed with the first entry that takes it past 1023 bytes; the first
// batch may tell the device to delete its goods first. Reports (entries sent, entries).
class NetQueryApiWriteGoods : public NetQuery
{
public:
    static constexpr quint16 Command = 402;
    static constexpr int BatchBytes = 1023;

    NetQueryApiWriteGoods(const QList<QByteArray>& items, bool deleteBefore, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    // The largest list one request can carry, after the envelope and the delete flag.
    int maxListBytes() const;
    void sendBatch();

    quint16 position = 0;
    bool deleteBefore;
    QList<QByteArray> items;
    bool infoDone = false;
};
