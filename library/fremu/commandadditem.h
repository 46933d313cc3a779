#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 206: adds one item to the open receipt.
class CommandAddItem : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
