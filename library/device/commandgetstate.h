#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 6: registration state, organisation and operator data, date and time.
class CommandGetState : public Command
{
public:
    using Command::Command;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

} // namespace velmora::lib
