#pragma once

#include "netquerypagedread.h"

// Reads the shift-totals records (command 12), page by page.
class NetQueryReadShift : public NetQueryPagedRead
{
public:
    static constexpr quint16 Command = 12;

    using NetQueryPagedRead::NetQueryPagedRead;

protected:
    quint16 command() const override { return Command; }
    int* busyCounter() override;
};
