#pragma once

#include "commandfremu.h"

// Device command 201: enters the register emulation mode. No request, no task.
class CommandEnter : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
