#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 220: prints a fiscal document again, chosen by its number.
class CommandPrintDoc : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
