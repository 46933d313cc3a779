#pragma once

#include "fremucommand.h"

namespace velmora::lib {

// The register-emulation requests that differ only in their command code and in the kind
// of body they send.
enum class FremuBody {
    None,           // no body and no task: the code alone
    TaskOnly,       // the task number is the whole request
    Text,           // a text type (not 0) and a text
    ShiftUserFirst, // a cashier for a shift; the missing keys named user_id first
    ShiftNameFirst, // the same, user_name first
    Cashier,        // a cashier report on behalf of a cashier the request must name
    CashierOrNone,  // the same, or without a cashier for an empty request text
};

struct FremuOperation {
    quint16 code;
    FremuBody body;
    const char* name; // for the log
};

namespace fremu {
constexpr FremuOperation Enter{201, FremuBody::None, "enter"};
constexpr FremuOperation Exit{202, FremuBody::None, "exit"};
constexpr FremuOperation OpenShift{203, FremuBody::ShiftUserFirst, "open shift"};
constexpr FremuOperation CloseShift{204, FremuBody::ShiftNameFirst, "close shift"};
constexpr FremuOperation CancelDoc{207, FremuBody::TaskOnly, "cancel document"};
constexpr FremuOperation ReportX{208, FremuBody::CashierOrNone, "report x"};
constexpr FremuOperation ReportState{214, FremuBody::TaskOnly, "report state"};
constexpr FremuOperation BeginRegistration{215, FremuBody::TaskOnly, "begin registration"};
constexpr FremuOperation AddText{218, FremuBody::Text, "add text"};
constexpr FremuOperation CloseArchive{219, FremuBody::Cashier, "close archive"};
constexpr FremuOperation AddFooter{225, FremuBody::Text, "add footer"};
} // namespace fremu

// One request of the table above.
class FremuSimpleCommand : public FremuCommand
{
public:
    FremuSimpleCommand(const QString& host, quint16 port, const QString& serial, const FremuOperation& operation)
        : FremuCommand(host, port, serial), operation(operation)
    {
    }

protected:
    int prepare() override;

private:
    FremuOperation operation;
};

} // namespace velmora::lib
