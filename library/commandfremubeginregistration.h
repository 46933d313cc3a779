#pragma once

#include "commandfremu.h"

// Device command 215: opens a fiscal registration. The task number is the whole request.
class CommandBeginRegistration : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
