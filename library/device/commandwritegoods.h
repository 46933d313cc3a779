#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 402: stores goods records, in ascending order of their numbers, after
// checking that each carries its required fields; optionally the device first deletes
// what it holds.
class CommandWriteGoods : public Command
{
public:
    using Command::Command;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

} // namespace velmora::lib
