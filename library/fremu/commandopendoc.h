#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 205: opens a receipt (or another document) with its kind, cashier, client
// and correction data.
class CommandOpenDoc : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
