#pragma once

#include "commandfremu.h"

// Device command 203: opens the shift on behalf of a cashier.
class CommandOpenShift : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
