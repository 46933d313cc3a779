/*
 * Turns the device's two shift replies into model objects. readShiftRecords walks the decoded
 * record bytes with a prototype record, and parseDocuments reads the documents array leniently or
 * strictly. The lenient functions keep whatever they can read. The decode functions first check
 * the JSON shape, the Base64 and the record boundaries, and write the caller's list only on
 * success.
 */
#include "shiftrecords.h"

#include "core/json.h"

#include <QBuffer>

#include <climits>

namespace {

// Returns false so that a caller can set the message and leave in one statement.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A string value's bytes, or nothing when the key is missing or holds something else.
bool stringOf(const Json& object, const char* key, QByteArray* out)
{
    if (!object.is_object() || !object.contains(key) || !object.at(key).is_string())
        return false;
    const std::string& s = object.at(key).get_ref<const std::string&>();
    *out = QByteArray(s.data(), int(s.size()));
    return true;
}

bool strictBase64(const QByteArray& text, QByteArray* out)
{
    // With abort on errors, a text that is not valid Base64 fails the decode, and *out keeps its
    // old value.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *out = decoded.decoded;
    return true;
}

// The document type: true for an integer that fits; the lenient reading also takes a
// floating number, cut toward zero, into *type.
bool typeOf(const Json& element, bool strict, int* type)
{
    *type = 0;
    if (!element.is_object() || !element.contains("type"))
        return false;
    const Json& value = element.at("type");
    if (value.is_number_integer()) {
        // An unsigned value is capped at INT_MAX before the signed range check, so an unsigned
        // 5000000000 is taken as INT_MAX instead of wrapping.
        const qint64 n =
            value.is_number_unsigned() ? qint64(qMin<quint64>(value.get<quint64>(), INT_MAX)) : value.get<qint64>();
        if (n < INT_MIN || n > INT_MAX)
            return false;
        *type = int(n);
        return true;
    }
    if (!strict && value.is_number_float()) {
        const double d = value.get<double>();
        // The range test also turns away NaN, which compares false, and *type then stays 0. For
        // 3.9 the type is 3, yet the function still returns false: only the lenient caller, which
        // ignores the result, uses that value.
        if (d > double(INT_MIN) && d < double(INT_MAX))
            *type = int(d);
    }
    return false;
}

// Both readings of the documents reply: the strict one stops at the first element that is
// not {"type": integer, "data": Base64 text}.
bool parseDocuments(const QByteArray& response, bool strict, QList<QSharedPointer<ShiftDocument>>* out, QString* error)
{
    // A shift without documents comes back without any JSON text at all.
    if (response.isEmpty())
        return true;
    const Json reply = velmora::parseJson(response);
    if (!reply.is_array())
        return fail(error, QStringLiteral("Ответ ККТ не содержит списка документов"));
    int index = 0;
    for (const Json& element : reply) {
        ++index;
        int type = 0;
        QByteArray text;
        QByteArray bytes;
        const bool typeRead = typeOf(element, strict, &type);
        const bool textRead = stringOf(element, "data", &text);
        if (strict) {
            if (!typeRead || !textRead || !strictBase64(text, &bytes))
                return fail(error, QStringLiteral("Документ %1 в ответе ККТ повреждён").arg(index));
        } else {
            // The lenient reading decodes what it can. An element without a string "data" gives
            // empty bytes and so a document with no fields set.
            bytes = QByteArray::fromBase64(text);
        }
        auto document = QSharedPointer<ShiftDocument>::create();
        document->parse(type, bytes);
        out->append(document);
    }
    return true;
}

} // namespace

QList<QSharedPointer<BomShift>> readShiftRecords(const BomShift& prototype, const QByteArray& records,
                                                 const std::function<void(const BomShift&)>& each)
{
    QList<QSharedPointer<BomShift>> list;
    QBuffer device;
    device.setData(records);
    if (!device.open(QIODevice::ReadOnly))
        return list;
    while (!device.atEnd()) {
        const qint64 before = device.pos();
        // Each record is a fresh object made from the prototype and read from the buffer's current
        // position.
        QSharedPointer<BomShift> record = prototype.create();
        if (!record)
            break;
        record->read(&device);
        // A record class that takes nothing from the buffer would keep the loop on one spot.
        if (device.pos() <= before)
            break;
        // An erased slot is skipped only after its bytes were consumed, so the next record still
        // starts on its boundary. Example: three slots with the middle one erased give a list of
        // two, and each is not called for the erased slot.
        if (record->number() == -1)
            continue;
        list.append(record);
        if (each)
            each(*record);
    }
    device.close();
    return list;
}

QList<QSharedPointer<ShiftDocument>> readShiftDocuments(const QByteArray& response)
{
    QList<QSharedPointer<ShiftDocument>> list;
    if (!parseDocuments(response, false, &list, nullptr))
        list.clear();
    return list;
}

bool decodeShiftRecords(const BomShift& prototype, const QByteArray& response, QList<QSharedPointer<BomShift>>* shifts,
                        QString* error)
{
    QByteArray text;
    if (!stringOf(velmora::parseJson(response), "data", &text))
        return fail(error, QStringLiteral("Ответ ККТ не содержит сменных записей"));
    QByteArray records;
    if (!strictBase64(text, &records))
        return fail(error, QStringLiteral("Сменные записи в ответе ККТ повреждены"));
    const int size = prototype.recordSize();
    // The size check keeps the modulo away from zero. Example: 130 bytes with records of 64 leave
    // 2 over and fail with a text naming 130 and 64, while 0 bytes pass and give an empty list.
    if (size <= 0 || records.size() % size != 0)
        return fail(
            error,
            QStringLiteral("Ответ ККТ неполон: %1 байт не делятся на записи по %2 байт").arg(records.size()).arg(size));
    *shifts = readShiftRecords(prototype, records);
    return true;
}

bool decodeShiftDocuments(const QByteArray& response, QList<QSharedPointer<ShiftDocument>>* documents, QString* error)
{
    // A strict failure can come after earlier documents were added; reading into a local list
    // keeps *documents untouched then.
    QList<QSharedPointer<ShiftDocument>> list;
    if (!parseDocuments(response, true, &list, error))
        return false;
    *documents = list;
    return true;
}
