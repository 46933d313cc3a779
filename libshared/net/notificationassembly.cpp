#include "notificationassembly.h"

#include "notificationtags.h"
#include "requestbody.h"
#include "tlvparser.h"

NotificationAssembly::Progress NotificationAssembly::readChunk(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    const quint16 size = quint16(parser.toUInt(NotificationTag::Size, 0));
    const QByteArray chunk = parser.value(NotificationTag::Data);
    if (parser.contains(NotificationTag::FirstUnconfirmed))
        notificationNumber = parser.toUInt(NotificationTag::FirstUnconfirmed, 0);
    if (size != 0)
        expectedBytes = size;
    if (!chunk.isEmpty()) {
        collected.append(chunk);
        receivedBytes += chunk.size();
        emptyReplies = 0;
    } else {
        ++emptyReplies;
    }
    if (expectedBytes <= receivedBytes)
        return Complete;
    return emptyReplies >= MaxEmptyReplies ? Stalled : More;
}

QByteArray NotificationAssembly::nextRequestBody() const
{
    return RequestBody()
        .add(NotificationTag::Position, quint16(receivedBytes))
        .add(NotificationTag::Size, quint16(expectedBytes - receivedBytes))
        .bytes();
}

Json NotificationAssembly::result() const
{
    return Json{{"number", notificationNumber}, {"data", collected.toBase64().toStdString()}};
}
