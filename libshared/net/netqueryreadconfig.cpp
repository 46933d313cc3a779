/*
 * Runs three stages on one query, tracked by step. The information reply and the state reply are
 * stored raw. The configuration pages are then read with the shared page walk until a reply names
 * page 0. Only then are the three parts decoded and joined into one object.
 */
#include "netqueryreadconfig.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvparser.h"
#include "netquerypagedread.h"

#include <climits>

int* NetQueryReadConfig::busyCounter()
{
    static int counter = 0;
    return &counter;
}

Json NetQueryReadConfig::stateToJson(const QByteArray& body)
{
    return replyFieldsToJson(body, {tags::DevContext, tags::Agents, tags::FdMode, tags::FdExtMode, tags::Taxcode,
                                    tags::FdSerial, tags::Regnum, tags::DateTime, tags::FfdVersion});
}

void NetQueryReadConfig::prepare()
{
    NetQuery::prepare();
    switch (step) {
    case 0:
        packet = Packet::make(1, QString(), QByteArray());
        break;
    case 1:
        packet = Packet::make(6, serial, QByteArray());
        break;
    default:
        // Every step from 2 on asks for the configuration page held in page, which starts at 0 and
        // then follows what each reply names.
        packet = Packet::make(7, serial, NetQueryPagedRead::pageRequestBody(page));
        break;
    }
}

void NetQueryReadConfig::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    if (step == 0) {
        info = reply.body;
        step = 1;
        prepare();
        send();
        return;
    }
    if (step == 1) {
        state = reply.body;
        step = 2;
        prepare();
        send();
        return;
    }
    NetQueryPagedRead::PageStep pageStep;
    if (!pageStep.take(reply.body, config, pageReplies)) {
        finish(ProtocolError);
        return;
    }
    // Page numbers from the device are 32 bits wide, so they are clamped to INT_MAX before the int
    // signal. A slot may cancel the query, and isEnded() then stops the walk.
    emit updated(int(qMin<quint32>(pageStep.next, INT_MAX)), int(qMin<quint32>(pageStep.count, INT_MAX)));
    if (isEnded())
        return;
    if (pageStep.next != 0) {
        page = quint16(pageStep.next);
        prepare();
        send();
        return;
    }
    Json result = Json::object();
    result["hwinfo"] = deviceInfoToJson(info);
    result["state"] = stateToJson(state);
    result["config"] = config.toBase64().toStdString();
    finish(result);
}
