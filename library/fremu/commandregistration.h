#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// Device command 217: completes a fiscal registration with its parameters.
class CommandRegistration : public FremuCommand
{
public:
    using FremuCommand::FremuCommand;

    // The request's fields into payload, in the device's order. The registration sequence
    // runs it on its own before the first step, so that a text too long to frame stops
    // the call before the device has opened a registration.
    static void writeFields(const Json& request, FremuPayload& payload);

protected:
    int prepare() override;
};

} // namespace velmora::lib
