#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 228: hands a marking code with the item's status and quantity (whole or a
// fraction of a piece) to the device for checking.
class CommandQueryMarking : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
