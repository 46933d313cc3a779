#include "command.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvdictionary.h"

namespace velmora::lib {

Command::Command(const QString& host, quint16 port, const QString& serial) : serial(serial), host(host), port(port) {}

Command::~Command() = default;

int Command::exec(quint16 timeout, quint32 taskNumber, const QByteArray& requestText)
{
    VLOG_FUNC();
    request = requestText;
    task = taskNumber;
    readTimeout = timeout;
    socket = std::make_unique<DeviceSocket>();
    if (!socket->connectTo(host, port, ConnectTimeoutMs))
        return libresult::NotConnected;

    bool more = true;
    while (more) {
        int result = prepare();
        if (result != 0)
            return result;
        // A frame that could not be built (a value too long for its length field) is
        // refused here rather than sent as nothing.
        if (packet.isEmpty())
            return libresult::Rejected;
        result = send();
        if (result != 0)
            return result;
        result = read(timeout);
        if (result != 0)
            return result;
        result = process(more);
        if (result != 0)
            return result;
    }
    return libresult::Ok;
}

Json Command::parse(const QByteArray&)
{
    return Json();
}

int Command::prepare()
{
    buffer.clear();
    packet.clear();
    reply.clear();
    return 0;
}

int Command::send()
{
    // A frame fits the socket's buffer at once; a device that stops taking bytes for as
    // long as the caller would wait for its reply leaves the frame unsent.
    const qint64 written = socket->write(packet, readTimeout);
    VLOG_DEBUG(QStringLiteral("sent %1 bytes").arg(written));
    if (written < packet.size())
        return libresult::ShortWrite;
    sent = true;
    return 0;
}

int Command::read(quint16 timeout)
{
    // The request has just gone out: wait before the first read.
    bool wait = true;
    for (;;) {
        // Never take more than one whole frame: what follows it is not ours to read.
        const int need = Packet::missing(buffer);
        if (need < 0) {
            socket->disconnect();
            return libresult::BadMagic;
        }
        if (need == 0)
            break;
        if (wait && socket->waitForReadyRead(timeout) != DeviceSocket::DataReady) {
            socket->disconnect();
            return libresult::NoReply;
        }
        const qint64 got = socket->readSome(buffer, need);
        // Nothing there yet (also after a wake-up without data): wait again.
        wait = got == 0;
        if (got < 0) {
            // The device hung up before the frame was whole.
            socket->disconnect();
            return libresult::NoReply;
        }
        if (got > 0)
            VLOG_DEBUG(QStringLiteral("read %1 bytes").arg(got));
    }
    if (Packet::check(buffer) != Packet::Complete) {
        socket->disconnect();
        return libresult::BadCrc;
    }
    return 0;
}

Json Command::replyJson()
{
    PacketReply frame;
    frame.parse(std::move(buffer));
    // The status keys are the dictionary's names of the two envelope tags.
    static const std::string responseKey =
        TLVDictionaryRegistry::instance().main->lookup(tags::Response).name.toStdString();
    static const std::string extendedKey =
        TLVDictionaryRegistry::instance().main->lookup(tags::Extended).name.toStdString();
    Json json = Json::object();
    json[responseKey] = frame.response;
    json[extendedKey] = frame.extended;
    if (!frame.body.isEmpty())
        json["data"] = parse(frame.body);
    return json;
}

int Command::process(bool& more)
{
    reply = velmora::dumpJsonBytes(replyJson());
    more = false;
    return 0;
}

int Command::reject(const Json& list)
{
    packet.clear();
    reply = velmora::dumpJsonBytes(list);
    return libresult::Rejected;
}

int Command::setPacket(quint16 code, const QByteArray& body, const Json& tooLong)
{
    packet = Packet::make(code, serial, body);
    if (packet.isEmpty())
        return tooLong.is_null() ? libresult::Rejected : reject(tooLong);
    return 0;
}

} // namespace velmora::lib
