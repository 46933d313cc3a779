#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 104: the state of the fiscal drive, every field under its tag name.
class CommandGetFdState : public Command
{
public:
    using Command::Command;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

} // namespace velmora::lib
