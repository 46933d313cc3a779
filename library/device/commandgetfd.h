#pragma once

#include "transport/command.h"

#include <ctime>

namespace velmora::lib {

// Device command 102: one fiscal document by its number, decoded into its identifying
// fields.
class CommandGetFd : public Command
{
public:
    using Command::Command;

    Json parse(const QByteArray& body) override;

protected:
    int prepare() override;
};

// Adds the fields of a fiscal drive document record of the given type to data. Only the
// fields the record holds in full are added; unknown types add nothing.
void decodeFiscalDocument(Json& data, quint32 type, const QByteArray& record);

// The document's five-byte date-time (year - 2000, month, day, hour, minute) as local time
// of this computer, in seconds since 1970 as the register software has always reported it:
// through a 32-bit time_t, so a moment past 2038-01-19 03:14:07 UTC reads as 4294967295.
quint32 fdDateTimeToTime(const quint8* dateTime);

} // namespace velmora::lib
