#pragma once

// Runs the real velmoracmd against the standalone fake register on a loopback port.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <nlohmann/json.hpp>

namespace cmdprocess {

using Json = nlohmann::json;

class FakeProcess
{
public:
    ~FakeProcess();
    // Writes the script, starts the program and waits for its port; false when it did not
    // come up.
    bool start(const Json& script);
    quint16 port() const { return listening; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(listening); }
    // The request log, one JSON object per request in arrival order.
    QList<Json> requests() const;
    QList<Json> requests(int command) const;
    void stop();

private:
    QTemporaryDir dir;
    std::unique_ptr<QProcess> process;
    quint16 listening = 0;
};

struct Result {
    bool started = false;
    int exitCode = -1;
    QStringList lines; // standard output, decoded as UTF-8, without the final empty line
    QString errors;
};

// Runs velmoracmd with the arguments; the locale of the run is `locale` (LANG and LC_ALL).
Result run(const QStringList& arguments, const QByteArray& locale = "ru_RU.UTF-8");
// Like run(), with the bytes of `lastArgument` passed as they are, whatever the locale
// makes of them.
Result run(const QStringList& arguments, const QByteArray& lastArgument, const QByteArray& locale);

// The value of a tag in a logged request's body, little-endian; 0 when absent.
quint64 tagValue(const Json& request, int tag);

// The first document address of every documents query, one query per connection.
QList<quint64> fetchedShiftAddresses(const FakeProcess& fake);

} // namespace cmdprocess
