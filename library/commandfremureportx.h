#pragma once

#include "commandfremu.h"

// Device command 208: X report, without a cashier for an empty request text, else on behalf
// of the cashier it names.
class CommandReportX : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};
