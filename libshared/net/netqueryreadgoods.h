#pragma once

#include "netquerypagedread.h"

// Reads the goods table: consecutive 128-byte goods records (command 10), page by page.
class NetQueryReadGoods : public NetQueryPagedRead
{
public:
    static constexpr quint16 Command = 10;

    using NetQueryPagedRead::NetQueryPagedRead;

protected:
    quint16 command() const override { return Command; }
    int* busyCounter() override;
};
