#include "netquerygetstate.h"

#include "packet.h"
#include "tlvparser.h"

int* NetQueryGetState::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryGetState::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, QByteArray());
}

void NetQueryGetState::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(reply.body);
    Json json;
    // Texts are taken byte for byte: the drive serial and registration number are digits.
    for (quint16 tag : {23, 25, 26, 49, 27, 24, 28, 139})
        parser.setJsonField(json, tag);
    finish(json);
}
