#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 105: the value of one tag of one fiscal document, handed on in Base64
// without being looked into.
class CommandGetFdTag : public Command
{
public:
    using Command::Command;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

} // namespace velmora::lib
