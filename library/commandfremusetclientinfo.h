#pragma once

#include "commandfremu.h"

// Device command 227: the client's details. Nothing is checked: the device judges them.
class CommandSetClientInfo : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
