#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 224: tells the device the point-of-sale software is still there,
// optionally with a time-out value of the device's unit. No task.
class CommandKeepAlive : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
