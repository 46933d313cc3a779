#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 216: one registration field as raw bytes under the tag number the request
// names: {"fd_tag": n, "value": Base64}.
class CommandAddRegItem : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

protected:
    int prepare() override;
};

} // namespace velmora::lib
