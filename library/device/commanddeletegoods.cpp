/*
 * Builds the body of device command 403 from the request's goods selector, the same one reading
 * uses.
 */
#include "commanddeletegoods.h"

#include "commandreadgoods.h"
#include "core/logging.h"
#include "transport/requestjson.h"

namespace velmora::lib {

int CommandDeleteGoods::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    Json json;
    if (const int result = requestjson::parseRequest(request, json))
        return result;
    QByteArray body;
    Json rejected;
    if (buildGoodsSelector(json, body, rejected) != 0)
        return rejected.is_null() ? libresult::Rejected : reject(rejected);
    return setPacket(403, body, Json::array({"list"}));
}

} // namespace velmora::lib
