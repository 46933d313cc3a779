// Random caller texts through every register-emulation request builder, and random reply
// bodies through the two task-result readers. An accepted request must give a well-formed
// frame, a refused one a JSON array of key names; only the JSON library's type error may
// leave a builder (the exports turn it into a result code).
#include "fremu/commandadditem.h"
#include "fremu/commandaddregitem.h"
#include "fremu/commandclosedoc.h"
#include "fremu/commandgetmoney.h"
#include "fremu/commandkeepalive.h"
#include "fremu/commandopendoc.h"
#include "fremu/commandprint.h"
#include "fremu/commandprintdoc.h"
#include "fremu/commandquery.h"
#include "fremu/commandquerymarking.h"
#include "fremu/commandregistration.h"
#include "fremu/commandsetagent.h"
#include "fremu/commandsetclientinfo.h"
#include "fremu/commandsetindprops.h"
#include "fremu/fremusimplecommand.h"

#include <QByteArray>

#include <core/json.h>
#include <core/packet.h>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace velmora::lib;

template <typename C>
class Probe : public C
{
public:
    template <typename... Extra>
    explicit Probe(Extra... extra) : C(QStringLiteral("127.0.0.1"), 1, QStringLiteral("0001"), extra...)
    {
    }

    void run(quint32 taskNumber, const QByteArray& text)
    {
        this->request = text;
        this->task = taskNumber;
        int result = 0;
        try {
            result = this->prepare();
        } catch (const Json::type_error&) {
            return;
        }
        if (result == 0) {
            if (Packet::check(this->packet) != Packet::Complete)
                std::abort();
        } else if (result == -8) {
            // A refusal always names at least one key.
            const Json list = velmora::parseJson(this->reply);
            if (!this->packet.isEmpty() || !list.is_array() || list.empty())
                std::abort();
        } else if (result != -9) {
            std::abort();
        }
    }
};

template <typename... C>
void runAll(quint32 taskNumber, const QByteArray& text)
{
    (Probe<C>().run(taskNumber, text), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const quint32 taskNumber = size > 0 ? data[0] : 0;

    runAll<CommandOpenDoc, CommandCloseDoc, CommandAddItem, CommandPrint, CommandSetAgent, CommandAddRegItem,
           CommandRegistration, CommandPrintDoc, CommandKeepAlive, CommandSetIndProps, CommandSetClientInfo,
           CommandQueryMarking>(taskNumber, bytes);
    for (const FremuOperation& operation : {fremu::OpenShift, fremu::CloseShift, fremu::CancelDoc, fremu::ReportX,
                                            fremu::AddText, fremu::CloseArchive, fremu::AddFooter})
        Probe<FremuSimpleCommand>(operation).run(taskNumber, bytes);

    CommandQuery query(QStringLiteral("127.0.0.1"), 1, QString());
    velmora::dumpJson(query.parse(bytes));
    CommandGetMoney money(QStringLiteral("127.0.0.1"), 1, QString());
    velmora::dumpJson(money.parse(bytes));
    return 0;
}
