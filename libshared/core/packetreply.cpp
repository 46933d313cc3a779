/*
 * Decodes a checked reply frame into command, response, extended status and body by walking the
 * envelope's TLV items in place. The rvalue overload lets the body reuse the frame's own buffer.
 */
#include "packetreply.h"

#include "le.h"
#include "packet.h"
#include "tags.h"

int PacketReply::parse(const QByteArray& frame)
{
    return decode(frame, nullptr);
}

int PacketReply::parse(QByteArray&& frame)
{
    return decode(frame, &frame);
}

int PacketReply::decode(const QByteArray& frame, QByteArray* handedOver)
{
    const int result = Packet::check(frame);
    if (result != Packet::Complete)
        return result;
    // The envelope's items, the last of each tag counting; an item running past the end of
    // the area ends the walk.
    const int end = Packet::declaredLength(frame);
    int bodyAt = -1;
    int bodyLength = 0;
    quint16 cmd = 0;
    quint16 status = 0;
    quint32 ext = 0;
    for (int at = Packet::HeaderSize; at + 4 <= end;) {
        const quint16 tag = le::u16(frame, at);
        const int length = le::u16(frame, at + 2);
        const int value = at + 4;
        if (value + length > end)
            break;
        // A value longer than four bytes is read from its first four bytes; a shorter one reads
        // only its own bytes.
        const int width = qMin(length, 4);
        if (tag == tags::Cmd)
            cmd = quint16(le::read(frame, value, width));
        else if (tag == tags::Response)
            status = quint16(le::read(frame, value, width));
        else if (tag == tags::Extended)
            ext = quint32(le::read(frame, value, width));
        else if (tag == tags::Body) {
            bodyAt = value;
            bodyLength = length;
        }
        at = value + length;
    }
    command = cmd;
    response = status;
    extended = ext;
    if (bodyAt < 0) {
        body.clear();
    } else if (handedOver && handedOver->isDetached()) {
        body = std::move(*handedOver);
        body.remove(0, bodyAt);
        body.truncate(bodyLength);
    } else {
        body = QByteArray(frame.constData() + bodyAt, bodyLength);
    }
    return Packet::Complete;
}
