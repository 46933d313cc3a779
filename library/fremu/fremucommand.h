#pragma once

#include "core/json.h"
#include "fremupayload.h"
#include "transport/command.h"
#include "transport/fieldcodec.h"

#include <QByteArray>

#include <string>

class QTextCodec;

namespace velmora::lib {

// Base of the register-emulation commands: one exchange whose request frame the
// subclass's prepare builds from the caller's JSON, or refuses before anything is sent.
class FremuCommand : public Command
{
public:
    using Command::Command;

protected:
    // Clears the exchange state and reads the request without exceptions: text that is
    // not JSON counts as an object without keys; the JSON literal null gives -9.
    int readRequest(Json& json);
    // Stores the frame of the command code, or the refusal list as the reply (-8). A body
    // the frame cannot carry is refused under the key of its longest text.
    int finish(quint16 code, const FremuPayload& payload);

    // The shared request of the cashier reports (X report, fiscal archive close): a
    // cashier by number or name, an optional checked taxpayer ID.
    int prepareCashierReport(quint16 code, const Json& request);
    // The shared request of shift open and close; they differ in the order in which they
    // name the missing cashier keys.
    int prepareShift(quint16 code, bool userIdFirst);
    // The shared request of receipt texts and footers: a text type (not 0) and a text.
    int prepareText(quint16 code);
    // A request that is the task number alone (no body at all without one).
    int prepareTaskOnly(quint16 code);
};

} // namespace velmora::lib
