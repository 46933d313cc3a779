#include "netquerygetfdstate.h"

#include "packet.h"
#include "tlvparser.h"

int* NetQueryGetFdState::busyCounter()
{
    static int counter = 0;
    return &counter;
}

Json NetQueryGetFdState::parse(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    Json json;
    for (quint16 tag : {24, 18, 16, 78, 79, 43, 86, 82, 83, 84, 85, 80, 81, 88, 89, 90, 124, 125})
        parser.setJsonField(json, tag);
    return json;
}

void NetQueryGetFdState::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, QByteArray());
}

void NetQueryGetFdState::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(parse(reply.body));
}
