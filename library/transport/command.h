#pragma once

#include "core/json.h"
#include "devicesocket.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora::lib {

// Result codes of the library's exports (see include/velmora3.h).
namespace libresult {
enum : int {
    Ok = 0,
    NotOpen = -1,
    NotConnected = -2,
    ShortWrite = -3,
    NoReply = -4,
    BadCrc = -6,
    BadMagic = -7,
    Rejected = -8,
    NullRequest = -9,
    BadAddress = -10,
    Internal = -11,
};
}

// One synchronous device request of the library: a fresh TCP connection, then rounds of
// prepare, send, read and process in the caller's thread until the command needs no more
// replies. A command serves one call; the export reads `reply` and `sent` before it goes.
class Command
{
public:
    // The longest wait for the device to accept the connection.
    static constexpr int ConnectTimeoutMs = 30000;

    Command(const QString& host, quint16 port, const QString& serial);
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // 0, or the first non-zero result of a step.
    int exec(quint16 timeout, quint32 task, const QByteArray& request);

    const QByteArray& replyText() const { return reply; }
    bool wasSent() const { return sent; }

    // Decodes a reply body into the value of "data"; JSON null unless a command reads data.
    virtual Json parse(const QByteArray& body);

protected:
    // Builds `packet` for the next exchange; 0 when it is ready.
    virtual int prepare();
    virtual int send();
    // Turns the reply frame in `buffer` into `reply`; `more` stays true while further
    // exchanges are due.
    virtual int process(bool& more);
    // Collects one whole reply frame in `buffer`.
    virtual int read(quint16 timeout);

    // The reply JSON object of the frame in `buffer`: response, extended, and data when the
    // device sent a body.
    Json replyJson();
    // Ends a prepare that refuses its request: the rejection list becomes the reply text.
    int reject(const Json& list);
    // Stores the request frame of a command code with the connection's serial and a body.
    // A body the frame's length fields cannot carry is refused with the given list.
    int setPacket(quint16 code, const QByteArray& body, const Json& tooLong = Json());

    QString serial;
    QString host;
    quint16 port = 0;
    quint32 task = 0;
    // The caller's wait for each piece of reply data; also bounds writing a frame.
    quint16 readTimeout = 0;
    QByteArray request;
    QByteArray reply;
    bool sent = false;
    QByteArray buffer;
    QByteArray packet;
    std::unique_ptr<DeviceSocket> socket;
};

} // namespace velmora::lib
