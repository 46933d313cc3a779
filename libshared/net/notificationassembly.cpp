/*
 * Collects one notification from successive reply bodies. readChunk merges each reply's size,
 * number and data into the counters, nextRequestBody asks for what is still missing, and result
 * packs the number and the collected bytes as JSON.
 */
#include "notificationassembly.h"

#include "core/tags.h"
#include "core/tlvfieldcodec.h"
#include "core/tlvparser.h"

NotificationAssembly::Progress NotificationAssembly::readChunk(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    const quint16 size = quint16(parser.toUInt(tags::NotifySize, 0));
    const QByteArray chunk = parser.value(tags::NotifyData);
    if (parser.contains(tags::FirstUnconfNotify))
        notificationNumber = parser.toUInt(tags::FirstUnconfNotify, 0);
    if (size != 0)
        expectedBytes = size;
    if (!chunk.isEmpty()) {
        collected.append(chunk);
        receivedBytes += chunk.size();
        emptyReplies = 0;
    } else {
        ++emptyReplies;
    }
    // expectedBytes starts at 0, so a reply before any notify_size counts as Complete; e.g. size
    // 300 with 120 received gives More, and the next request asks for position 120, 180 bytes.
    if (expectedBytes <= receivedBytes)
        return Complete;
    return emptyReplies >= MaxEmptyReplies ? Stalled : More;
}

QByteArray NotificationAssembly::nextRequestBody() const
{
    QByteArray body;
    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    codec.writeValue(quint16(receivedBytes), tags::Position, body);
    codec.writeValue(quint16(expectedBytes - receivedBytes), tags::NotifySize, body);
    return body;
}

Json NotificationAssembly::result() const
{
    return Json{{"number", notificationNumber}, {"data", collected.toBase64().toStdString()}};
}
