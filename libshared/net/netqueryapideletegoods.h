#pragma once

#include "netquery.h"

// Deletes a range of goods numbers (command 403) after the information request (command 1,
// without serial), which gives the goods table size when the caller asked for all.
class NetQueryApiDeleteGoods : public NetQuery
{
public:
    static constexpr quint16 Command = 403;

    NetQueryApiDeleteGoods(quint16 firstId, quint16 count, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    int step = 0;
    quint16 firstId;
    quint16 count;
};
