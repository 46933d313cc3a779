#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 15: the device restarts. Only the exchange's result reaches the caller.
class CommandReset : public Command
{
public:
    using Command::Command;

protected:
    int prepare() override;
};

} // namespace velmora::lib
