/*
 * Reads a register address either as the authority of an http URL in strict mode or by splitting
 * it at its last ':', the split shared by QString and QByteArray through one template.
 */
#include "deviceaddress.h"

#include <QUrl>

namespace {

constexpr uint LowestWrittenPort = 1024;

// QString and QByteArray read their numbers alike but for the blanks they skip; each text
// keeps its own reading.
template <typename Text>
DeviceAddress::Written<Text> split(const Text& text)
{
    DeviceAddress::Written<Text> written;
    written.host = text;
    const int colon = text.lastIndexOf(':');
    // Traced: "host:9100" gives host "host" and port 9100; "host:80" and "::1" refuse their port
    // and keep the whole text with 8080; text without ':' keeps 8080 and is not refused.
    if (colon < 0)
        return written;
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok, 10);
    if (ok && port >= LowestWrittenPort && port <= 65535) {
        written.host = text.left(colon);
        written.port = quint16(port);
    } else {
        written.portRefused = true;
    }
    return written;
}

} // namespace

DeviceAddress::Url DeviceAddress::readUrl(const QString& text)
{
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    Url read;
    read.valid = url.isValid();
    if (!read.valid)
        return read;
    read.hostAndPortOnly = url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
    read.host = url.host(QUrl::FullyDecoded);
    read.port = url.port();
    return read;
}

DeviceAddress::Written<QString> DeviceAddress::splitWritten(const QString& text)
{
    return split(text);
}

DeviceAddress::Written<QByteArray> DeviceAddress::splitWritten(const QByteArray& text)
{
    return split(text);
}
