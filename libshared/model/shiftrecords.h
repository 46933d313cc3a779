#pragma once

#include "bomshift.h"
#include "shiftdocument.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <functional>

// The two shift replies of the device: the shift-totals records (command 12, {"data": Base64})
// and the documents of one shift (command 13, [{"type", "data" (Base64)}, ...]).

// Splits the records' bytes into records of the prototype's layout, in the device's order,
// leaving out erased slots (number -1). A record cut short by the end of the bytes is read
// with its missing fields as zero. `each` sees every kept record as it is read.
QList<QSharedPointer<BomShift>> readShiftRecords(const BomShift& prototype, const QByteArray& records,
                                                 const std::function<void(const BomShift&)>& each = {});

// The documents of the shift-documents reply in the reply's order; nothing for an empty or
// malformed reply, an element of the wrong shape read as far as it goes.
QList<QSharedPointer<ShiftDocument>> readShiftDocuments(const QByteArray& response);

// The same replies for a window that must not show a damaged reply as if it were whole:
// false with the reason (a user-visible text) when the reply is not of the expected shape,
// its Base64 does not decode or the records' bytes do not end on a record boundary; the
// list is then left untouched. An empty documents reply (a shift without documents) holds
// no documents and is whole.
bool decodeShiftRecords(const BomShift& prototype, const QByteArray& response, QList<QSharedPointer<BomShift>>* shifts,
                        QString* error);
bool decodeShiftDocuments(const QByteArray& response, QList<QSharedPointer<ShiftDocument>>* documents, QString* error);
