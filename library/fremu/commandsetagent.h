#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 213: agent kind and the details of the transfer operator, payment operator
// and provider.
class CommandSetAgent : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
