#pragma once

#include "commandfremu.h"

// Device command 207: cancels the open receipt. The task number is the whole request.
class CommandCancelDoc : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
