#pragma once

#include "bomshift.h"
#include "shiftdocument.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <functional>

// Splits the shift-read reply into records of the prototype's layout, in the device's order,
// leaving out erased slots (number -1). `each` sees every kept record as it is read.
QList<QSharedPointer<BomShift>> readShiftRecords(const BomShift& prototype, const QByteArray& records,
                                                 const std::function<void(const BomShift&)>& each = {});

// The documents of the shift-documents reply ([{"type", "data" (Base64)}, ...]) in the reply's
// order; nothing for an empty or malformed reply.
QList<QSharedPointer<ShiftDocument>> readShiftDocuments(const QByteArray& response);
