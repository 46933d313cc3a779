#pragma once

#include "commandfremu.h"

// Device command 202: leaves the register emulation mode. No request, no task.
class CommandExit : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
