#include "registrationsequence.h"

#include "commandaddregitem.h"
#include "commandquery.h"
#include "commandregistration.h"
#include "core/codepages.h"
#include "core/logging.h"
#include "core/packet.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "fremusimplecommand.h"
#include "transport/requestjson.h"

#include <QTextCodec>
#include <QThread>

#include <atomic>
#include <stdexcept>

namespace velmora::lib {

namespace {

// Each step but the last waits this long for its reply, whatever the caller asked for.
constexpr quint16 StepTimeoutMs = 5000;
constexpr unsigned long PollIntervalMs = 200;
// Ten minutes: far beyond any registration a working device carries out.
std::atomic<int> pollLimitMs{600000};

// The five texts that travel as items of their own, in the order the device wants them.
struct RegItem {
    quint16 tag;
    const char* key;
};
constexpr RegItem RegItems[] = {
    {tags::CompanyName, "company_name"}, {tags::SaleAddress, "sale_address"}, {tags::SaleLocation, "sale_location"},
    {tags::OfdName, "ofd_name"},         {tags::FnsSite, "fns_site"},
};

// Ends a step with the device's reply for the caller; -1 when the connection was closed
// meanwhile and the reply has nowhere to be kept.
int endWithReply(CmdReg& reg, const QByteArray& text)
{
    reg.reply = reg.connection->keepReply(text);
    return reg.reply ? libresult::Ok : libresult::NotOpen;
}

// Polls task taskNo until the device reports it done or failed.
int waitForTask(CmdReg& reg, quint32 taskNo)
{
    for (;;) {
        // A velmora3_close beside the call stops the sequence before its next request.
        if (reg.connection->isClosed())
            return libresult::NotOpen;
        CommandQuery query(reg.connection->host, reg.port, reg.connection->serial);
        const int result = query.exec(StepTimeoutMs, taskNo, QByteArray());
        if (result != libresult::Ok) {
            reg.reply = nullptr;
            return result;
        }
        const velmora::Response status(query.replyText().constData());
        if (status.done()) {
            reg.done = true;
            return libresult::Ok;
        }
        if (!status.running())
            return endWithReply(reg, query.replyText());
        if (reg.clock.elapsed() + qint64(PollIntervalMs) > pollLimitMs.load()) {
            VLOG_WARNING(QStringLiteral("registration: task %1 still running, giving up").arg(taskNo));
            reg.reply = nullptr;
            return libresult::NoReply;
        }
        QThread::msleep(PollIntervalMs);
    }
}

// Runs one accepted-then-polled step.
int runStep(CmdReg& reg, Command& command, const QByteArray& request)
{
    if (reg.connection->isClosed())
        return libresult::NotOpen;
    const quint32 taskNo = reg.connection->takeTask();
    const int result = command.exec(StepTimeoutMs, taskNo, request);
    if (result != libresult::Ok) {
        reg.reply = nullptr;
        return result;
    }
    const velmora::Response status(command.replyText().constData());
    if (!status.done())
        return endWithReply(reg, command.replyText());
    return waitForTask(reg, taskNo);
}

// The keys whose texts cannot be framed, in the order they would go out; empty when
// every request of the sequence fits its frame.
Json overLongKeys(const ConnectionInfo& connection, const QList<QByteArray>& items, const Json& request)
{
    Json list = Json::array();
    for (int i = 0; i < items.size(); ++i) {
        const QByteArray& bytes = items.at(i);
        if (bytes.isEmpty())
            continue;
        // task_id, then the item itself.
        const qint64 body = 8 + 4 + qint64(bytes.size());
        if (bytes.size() > tlv::MaxValueLength
            || Packet::make(216, connection.serial, QByteArray(int(body), '\0')).isEmpty())
            list.push_back(RegItems[i].key);
    }
    FremuPayload completion(1);
    CommandRegistration::writeFields(request, completion);
    for (const Json& name : completion.overLong())
        list.push_back(name);
    if (completion.overLong().empty() && Packet::make(217, connection.serial, completion.body()).isEmpty()
        && !completion.longestText().empty())
        list.push_back(completion.longestText());
    return list;
}

} // namespace

int registrationPollLimit()
{
    return pollLimitMs.load();
}

void setRegistrationPollLimit(int ms)
{
    pollLimitMs.store(ms);
}

int beginRegistration(CmdReg& reg)
{
    FremuSimpleCommand command(reg.connection->host, reg.port, reg.connection->serial, fremu::BeginRegistration);
    return runStep(reg, command, QByteArray());
}

int addRegistrationItem(CmdReg& reg)
{
    CommandAddRegItem command(reg.connection->host, reg.port, reg.connection->serial);
    return runStep(reg, command, QByteArray::fromStdString(reg.request));
}

int registration(ConnectionInfo* connection, quint16 port, quint16 timeout, quint32& task, const char* json,
                 const char*& reply)
{
    VLOG_FUNC();
    const QByteArray text = requestjson::requestText(json);
    Json request;
    if (!velmora::parseJson(text, request))
        throw std::invalid_argument("registration request is not JSON");
    if (request.is_null())
        return libresult::Rejected;

    QTextCodec* codec = codepages::windows1251();
    QList<QByteArray> items;
    for (const RegItem& item : RegItems) {
        std::string value;
        if (request.is_object()) {
            const auto it = request.find(item.key);
            if (it != request.end())
                value = it->get<std::string>();
        }
        items.append(codec->fromUnicode(QString::fromUtf8(value.data(), int(value.size()))));
    }

    // Nothing goes to the device unless every request of the sequence can be framed: a
    // registration left open halfway is worse than one never begun.
    const Json overLong = overLongKeys(*connection, items, request);
    if (!overLong.empty()) {
        const char* kept = connection->keepReply(velmora::dumpJsonBytes(overLong));
        if (!kept)
            return libresult::NotOpen;
        reply = kept;
        return libresult::Rejected;
    }

    CmdReg reg;
    reg.connection = connection;
    reg.port = port;
    reg.clock.start();

    int result = beginRegistration(reg);
    if (result != libresult::Ok || !reg.done) {
        reply = result == libresult::Ok ? reg.reply : nullptr;
        return result;
    }

    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).isEmpty())
            continue;
        reg.done = false;
        Json item = Json::object();
        item["fd_tag"] = RegItems[i].tag;
        item["value"] = items.at(i).toBase64().toStdString();
        reg.request = velmora::dumpJson(item);
        result = addRegistrationItem(reg);
        if (result != libresult::Ok || !reg.done) {
            reply = result == libresult::Ok ? reg.reply : nullptr;
            return result;
        }
    }

    if (connection->isClosed())
        return libresult::NotOpen;
    CommandRegistration completion(connection->host, port, connection->serial);
    const quint32 taskNo = connection->takeTask();
    result = completion.exec(timeout, taskNo, text);
    const char* kept = nullptr;
    if (result == libresult::Ok && !(kept = connection->keepReply(completion.replyText())))
        return libresult::NotOpen;
    reply = kept;
    task = completion.wasSent() ? taskNo : 0;
    return result;
}

} // namespace velmora::lib
