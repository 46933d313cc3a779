#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 212: the outcome of a task: 0/0 done with its data, 3/103 still running,
// anything else failed.
class CommandQuery : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

} // namespace velmora::lib
