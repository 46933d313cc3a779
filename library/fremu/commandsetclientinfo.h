#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 227: the client's details. Nothing is checked: the device judges them.
class CommandSetClientInfo : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
