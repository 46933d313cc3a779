#pragma once

#include "commandfremu.h"

// Device command 214: state report. The task number is the whole request.
class CommandReportState : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
