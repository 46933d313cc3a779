#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 226: an industry attribute (identifier 1 to 72, document date and number, value).
class CommandSetIndProps : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
