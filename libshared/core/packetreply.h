#pragma once

#include <QByteArray>
#include <QtGlobal>

// A decoded reply frame; absent tags read as 0 or empty.
class PacketReply
{
public:
    quint16 command = 0;
    quint16 response = 0;
    quint32 extended = 0;
    QByteArray body;

    // The result of Packet::check; on 0 the fields are filled from the frame, otherwise
    // they keep their values. The envelope is read in place; the body is copied out.
    int parse(const QByteArray& frame);
    // The same for a frame handed over: the body keeps the frame's own bytes, moved to the
    // front, so that no second buffer of a frame's size is taken.
    int parse(QByteArray&& frame);

private:
    int decode(const QByteArray& frame, QByteArray* handedOver);
};
