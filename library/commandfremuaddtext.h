#pragma once

#include "commandfremu.h"

// Device command 218: a receipt text with the text type the caller chooses (not 0).
class CommandAddText : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
