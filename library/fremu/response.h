#pragma once

#include "core/json.h"

namespace velmora {

// The status pair of a reply text the library itself has written. A key that is missing
// leaves -1, which is neither "done" nor "still running".
class Response
{
public:
    explicit Response(const char* text);
    virtual ~Response();

    bool done() const { return response == 0 && extended == 0; }
    bool running() const { return response == 3 && extended == 103; }

    int response = -1;
    int extended = -1;
    Json json;
};

} // namespace velmora
