#pragma once

#include "model/agenttypes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The names the registration pages show for the bits of the registration data; name i
// stands for bit i.

// Work modes (fd_mode), bits 0 to 5.
const QStringList& workModeNames();
// Tax systems (taxcode), bits 0 to 5; bit 3 is only ever shown, never offered.
const QStringList& taxSystemNames();
// Tax-system bits offered as check boxes.
constexpr quint8 OfferedTaxSystems = 0x37;
// Agent types (agents), bits 0 to 6: agentTypeNames() of agenttypes.h.

// The names of the set bits of `bits`, in bit order.
QStringList namesOfBits(const QStringList& names, quint32 bits);
// The names joined with ", ", or "-" when there are none.
QString joinedNames(const QStringList& names);

// The reason of a registration: the first byte of the registration block.
enum RegReason : quint8 {
    RegReasonFirst = 0, // a first registration
    RegReasonFdChange = 1,
    RegReasonOfdChange = 2,
    RegReasonRequisites = 3,
    RegReasonSettings = 4,
};
// "РЕГИСТРАЦИЯ" .. "СМЕНА НАСТРОЕК"; empty for an unknown code.
QString regReasonName(int reason);
