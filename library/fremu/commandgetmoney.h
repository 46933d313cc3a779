#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 210: the cash in the drawer, answered at once (no task).
class CommandGetMoney : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

} // namespace velmora::lib
