#pragma once

#include "commandfremu.h"

// Device command 209: closes the open receipt with its payments. Never refuses: the device
// judges the payments.
class CommandCloseDoc : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
