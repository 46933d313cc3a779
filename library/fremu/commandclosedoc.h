#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 209: closes the open receipt with its payments. Never refuses: the device
// judges the payments.
class CommandCloseDoc : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
