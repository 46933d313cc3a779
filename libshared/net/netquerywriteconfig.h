#pragma once

#include "netquerypagedwrite.h"

// Writes a whole configuration image with command 8; the request with the last bytes carries
// the one-byte final flag, on which the device takes the new configuration.
class NetQueryWriteConfig : public NetQueryPagedWrite
{
public:
    static constexpr quint16 Command = 8;

    using NetQueryPagedWrite::NetQueryPagedWrite;

protected:
    quint16 dataCommand() const override { return Command; }
    int finalFlagWidth() const override { return 1; }
    int* busyCounter() override;
};
