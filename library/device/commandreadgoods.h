#pragma once

#include "transport/command.h"

namespace velmora::lib {

// Device command 401: goods records by number (a list) or by a run of numbers (a range),
// in one exchange.
class CommandReadGoods : public Command
{
public:
    using Command::Command;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

// The goods selector that reading (401) and deleting (403) share: the body of one `list`
// or `range` TLV built from the request. 0 with the body; -8 with the rejection list in
// `rejected` (null when the request names no selector at all).
int buildGoodsSelector(const Json& request, QByteArray& body, Json& rejected);

} // namespace velmora::lib
