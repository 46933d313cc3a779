#include "fremusimplecommand.h"

#include "core/logging.h"
#include "core/packet.h"

namespace velmora::lib {

int FremuSimpleCommand::prepare()
{
    VLOG_DEBUG(QStringLiteral("%1 begin").arg(QLatin1String(operation.name)));
    switch (operation.body) {
    case FremuBody::None:
        Command::prepare();
        packet = Packet::make(operation.code, serial, QByteArray());
        return 0;
    case FremuBody::TaskOnly:
        return prepareTaskOnly(operation.code);
    case FremuBody::Text:
        return prepareText(operation.code);
    case FremuBody::ShiftUserFirst:
    case FremuBody::ShiftNameFirst:
        return prepareShift(operation.code, operation.body == FremuBody::ShiftUserFirst);
    case FremuBody::CashierOrNone:
        // Without any request text the report runs without a cashier, as the plain X report
        // export always asks for it.
        if (request.isEmpty())
            return prepareTaskOnly(operation.code);
        [[fallthrough]];
    case FremuBody::Cashier: {
        // An empty request text names no cashier and is refused.
        Json json;
        if (const int r = readRequest(json))
            return r;
        return prepareCashierReport(operation.code, json);
    }
    }
    return libresult::Internal;
}

} // namespace velmora::lib
