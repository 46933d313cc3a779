#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 1: serial number, firmware version and a few capacities. The first
// exchange of every connection (without a serial) and velmora3_get_info.
class CommandGetInfo : public Command
{
public:
    using Command::Command;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

} // namespace velmora::lib
