#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 223: resets the device's register emulation. No request, no task.
class CommandFremuReset : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
