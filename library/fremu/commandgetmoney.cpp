#include "commandgetmoney.h"

#include <logging.h>
#include <packet.h>
#include <tags.h>
#include <tlvparser.h>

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
    parser.setJsonField(data, tags::ShiftCash);
    return data;
}

} // namespace velmora::lib
