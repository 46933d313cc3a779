#pragma once

#include <QByteArray>
#include <QString>

// A cash register's address: a host name or IPv4 address, optionally followed by ':' and a
// TCP port. A register listens on port 8080 unless its address names another.
//
// An address is read in one of two ways, and each program keeps to the way it has always
// used:
// - readUrl: as the host and port of a web address. The device queries, the reachability
//   check and the library's open read it so; a port of 0 to 65535 counts, an IPv6 literal
//   needs its brackets, the host is checked and normalised (lower case).
// - splitWritten: as written, split at its last ':' when a port of 1024 to 65535 follows.
//   The import tool's device interface and the address dialog read it so; the host is taken
//   as it stands, and an IPv6 literal without a port stays whole.
// What a caller makes of the result (a port of 0, something after the port, a refused
// port) is the caller's own.
class DeviceAddress
{
public:
    static constexpr quint16 DefaultPort = 8080;

    struct Url {
        // "http://" followed by the text is a valid URL in strict parsing.
        bool valid = false;
        // ...and nothing follows the host and port (no '/', '?' or '#').
        bool hostAndPortOnly = false;
        // Fully decoded, an IPv6 literal without its brackets; empty unless valid.
        QString host;
        // As named (0 to 65535); -1 when the text names none ("host" or "host:").
        int port = -1;
    };
    static Url readUrl(const QString& text);

    template <typename Text>
    struct Written {
        // The text before the last ':', or the whole text when the port is not taken.
        Text host;
        quint16 port = DefaultPort;
        // A ':' is there, but what follows is no decimal number (as Qt reads one) from 1024 to
        // 65535: the port stays 8080 and the whole text is the host.
        bool portRefused = false;
    };
    static Written<QString> splitWritten(const QString& text);
    static Written<QByteArray> splitWritten(const QByteArray& text);
};
