#pragma once

#include "commandfremu.h"

// Device command 206: adds one item to the open receipt.
class CommandAddItem : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
