#pragma once

#include "commandfremu.h"

// Device command 204: closes the shift on behalf of a cashier.
class CommandCloseShift : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
