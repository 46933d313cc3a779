/*
 * Requests device command 104 with an empty body and flattens the reply's TLV fields into JSON.
 */
#include "commandgetfdstate.h"

#include <logging.h>
#include <tlvparser.h>

int CommandGetFdState::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    VLOG_DEBUG(QStringLiteral("get fd state begin"));
    return setPacket(104, QByteArray());
}

Json CommandGetFdState::parse(const QByteArray& body)
{
    Json data;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    // Only these tags are copied, in this order; any other tag in the reply is left out of data.
    for (quint16 tag : {24, 18, 16, 78, 79, 43, 86, 82, 83, 84, 85, 80, 81, 88, 89, 90, 124, 125})
        parser.setJsonField(data, tag);
    return data;
}
