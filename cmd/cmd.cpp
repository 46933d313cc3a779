/*
 * Shared base of the console commands. Each command starts with startWithInfo, which pings the
 * device and then runs the information query. Further queries are chained through runQuery, whose
 * finished handler either reports an error or passes the response to the next step. All output
 * goes through print_text, and every path out ends in finish(), whose done flag makes finished()
 * fire once and makes late query replies do nothing.
 */
#include "cmd.h"

#include "core/logging.h"
#include "discovery/pingchecker.h"
#include "discovery/pingnotice.h"
#include "jsonvalue.h"
#include "model/bomconfigfactory.h"
#include "model/deviceversion.h"
#include "net/netcontroller.h"
#include "net/netquery.h"
#include "net/netquerygetinfo.h"

#include <QTextCodec>

#include <cstdio>

Cmd::Cmd(const QString& address, const QString& serial, const QString& output, QObject* parent)
    : QObject(parent), deviceAddress(address), deviceSerial(serial), outputPath(output)
{
}

void Cmd::print_text(const QString& text, bool newline)
{
    QTextCodec* codec = QTextCodec::codecForLocale();
    // Falls back to toLocal8Bit when no locale codec is available; fwrite with an explicit size
    // writes the encoded bytes exactly as they are.
    QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLocal8Bit();
    if (newline)
        bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void Cmd::connected()
{
    print_text(QStringLiteral("Подключено к %1").arg(deviceAddress));
}

void Cmd::error(int code, QString message)
{
    VLOG_FUNC();
    // Every error ends the command through finish(), so no later step of the chain runs after it.
    print_text(QStringLiteral("Ошибка %1: %2").arg(code).arg(message));
    finish();
}

void Cmd::finish()
{
    if (done)
        return;
    done = true;
    emit finished();
}

void Cmd::startWithInfo(NetController& controller, bool viaProxy, const Step& next)
{
    VLOG_FUNC();
    {
        // The checker lives in its own scope, so it is gone before the controller gets the device
        // and the information query starts.
        PingChecker checker(viaProxy);
        const int pinged = checker.ping(deviceAddress, 1000);
        if (pinged != PingChecker::Reachable) {
            print_text(pingnotice::text(pinged, deviceAddress, pingnotice::Notice::NotAnswering,
                                        pingnotice::Bypass::ProxyOption));
            finish();
            return;
        }
    }
    controller.setDevice(deviceAddress, deviceSerial);
    runQuery(controller.getInfo(), next);
}

void Cmd::runQuery(NetQuery* query, const Step& next)
{
    connect(query, &NetQuery::connected, this, &Cmd::connected);
    // The done check drops a reply that arrives after the command has ended, so neither error()
    // nor the next step runs again and finished() is not re-emitted.
    connect(query, &NetQuery::finished, this, [this, query, next] {
        if (done)
            return;
        if (query->result() != NetQuery::Done)
            error(query->result(), query->errorText());
        else
            next(query->response());
    });
    query->run();
}

void Cmd::identify(const QByteArray& response)
{
    VLOG_FUNC();
    const Json info = velmora::parseJson(response);
    int major = 0;
    int minor = 0;
    if (jsonvalue::has(info, "version")) {
        const quint16 v = quint16(jsonvalue::integer(info, "version"));
        // Example: a version of 0x3005 gives major 3 and minor 5; without a version key both stay
        // 0.
        major = v >> 12;
        minor = v & 0xFFF;
    }
    const int build = int(jsonvalue::integer(info, "build"));
    const int country =
        jsonvalue::has(info, "flags") ? countryFromFlags(quint32(jsonvalue::integer(info, "flags"))) : 0;
    // Later steps dereference bomConfig to decode shift records, so this must run before any shift
    // reply is read.
    bomConfig = BomConfigFactory::instance()->create(major, minor, build, country, 0);
    print_text(QStringLiteral("Версия ФС ККТ:%1.%2.%3").arg(major).arg(minor).arg(build));
}
