/*
 * Asks for the drawer cash with an empty-bodied frame, then reads one field from the TLV reply.
 */
#include "commandgetmoney.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/tags.h"
#include "core/tlvparser.h"

namespace velmora::lib {

int CommandGetMoney::prepare()
{
    VLOG_DEBUG(QStringLiteral("get money begin"));
    Command::prepare();
    packet = Packet::make(210, serial, QByteArray());
    return 0;
}

Json CommandGetMoney::parse(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    Json data;
    // Only the shift cash is copied out; any other item in the reply is ignored.
    parser.setJsonField(data, tags::ShiftCash);
    return data;
}

} // namespace velmora::lib
