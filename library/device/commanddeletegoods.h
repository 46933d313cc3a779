#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 403: deletes goods records named like a read (a list or a range).
class CommandDeleteGoods : public Command
{
public:
    using Command::Command;

protected:
    int prepare() override;
};

} // namespace velmora::lib
