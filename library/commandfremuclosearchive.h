#pragma once

#include "commandfremu.h"

// Device command 219: closes the fiscal archive on behalf of a cashier. Unlike the X report
// an empty request text names no cashier and is refused.
class CommandCloseArchive : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
