#pragma once

#include "netquerypagedread.h"

// Reads the receipt logo as the device stores it (command 17), page by page.
class NetQueryReadLogo : public NetQueryPagedRead
{
public:
    static constexpr quint16 Command = 17;

    using NetQueryPagedRead::NetQueryPagedRead;

protected:
    quint16 command() const override { return Command; }
    int* busyCounter() override;
};
