#pragma once

#include "commandfremu.h"

// Device command 225: a footer text with the text type the caller chooses (not 0).
class CommandAddFooter : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
