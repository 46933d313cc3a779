#pragma once

#include "netquery.h"

// Reads the goods table entry by entry in the device's API form: the information request
// (command 1, without serial) gives the active goods count when the caller asked for all,
// then ranges of goods numbers (command 401), each starting one past the highest number
// received, until enough entries came or a reply holds none. Result {"data": [entries]}.
class NetQueryApiReadGoods : public NetQuery
{
public:
    static constexpr quint16 Command = 401;
    // Bound of the reply bytes one read takes in, whatever the device keeps sending.
    static constexpr qint64 MaxTotalBytes = 16 * 1024 * 1024;

    NetQueryApiReadGoods(quint16 firstId, quint16 count, QObject* parent = nullptr);

    // The JSON object of one goods entry (the TLVs inside one tag 130).
    static Json entryToJson(const QByteArray& entry);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    int step = 0;
    quint16 received = 0;
    quint16 nextId;
    quint16 count;
    Json items;
    qint64 totalBytes = 0;
};
