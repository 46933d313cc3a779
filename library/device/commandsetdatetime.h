#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 18: sets the device's clock to the caller's number, unchecked.
class CommandSetDateTime : public Command
{
public:
    using Command::Command;

protected:
    int prepare() override;
};

} // namespace velmora::lib
