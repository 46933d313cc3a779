#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 211: prints a free text, optionally with a text type (0 allowed).
class CommandPrint : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
