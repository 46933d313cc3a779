#pragma once

#include "netquerypagedwrite.h"

// Writes the receipt logo (header and bitmap as the device stores it) with command 16; the
// request with the last bytes carries the one-byte final flag.
class NetQueryWriteLogo : public NetQueryPagedWrite
{
public:
    static constexpr quint16 Command = 16;

    using NetQueryPagedWrite::NetQueryPagedWrite;

protected:
    quint16 dataCommand() const override { return Command; }
    int finalFlagWidth() const override { return 1; }
    int* busyCounter() override;
};
