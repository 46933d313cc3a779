#pragma once

#include "netqueryupdate.h"

// Boot-loader upload: the firmware upload with the start command 303; the blocks are the same.
class NetQueryUpdateBoot : public NetQueryUpdate
{
public:
    static constexpr quint16 StartCommand = 303;

    using NetQueryUpdate::NetQueryUpdate;

protected:
    quint16 startCommand() const override { return StartCommand; }
    int* busyCounter() override;
};
