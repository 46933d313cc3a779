/*
 * Requests one fiscal document by its number with command 102 and decodes the drive's fixed-layout
 * record. prepare writes only the FdDocId field. parse reads the TLV reply, copies the document
 * type and hands the FdDocData bytes to decodeFiscalDocument. That function adds date, number and
 * sign for every known type, then the type's own fields. Each add helper skips a field the record
 * is too short for, or one that data already holds, so keys set earlier win.
 */
#include "commandgetfd.h"

#include "core/le.h"
#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"
#include "transport/fieldcodec.h"
#include "transport/requestjson.h"

#include <limits>

namespace velmora::lib {

namespace {

// Field offsets of the drive's document record.
enum : int {
    DateOffset = 0,
    DateSize = 5,
    NumberOffset = 5,
    SignOffset = 9,
    OwnFieldsOffset = 13,
};

// True when the record holds all size bytes from offset on; e.g. a 12-byte record fits (5, 4) but
// not (9, 4).
bool fits(const QByteArray& record, int offset, int size)
{
    return record.size() >= offset + size;
}

void addUnsigned(Json& data, const char* key, const QByteArray& record, int offset, int size)
{
    // An existing key is kept, so a field the TLV reply already set is not overwritten.
    if (fits(record, offset, size) && !data.contains(key))
        data[key] = le::read(record, offset, size);
}

// A fixed text field: its bytes up to the first zero byte, taken as they are.
void addText(Json& data, const char* key, const QByteArray& record, int offset, int size)
{
    if (!fits(record, offset, size) || data.contains(key))
        return;
    QByteArray bytes = record.mid(offset, size);
    // Without a zero byte all size bytes are kept.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    data[key] = bytes.toStdString();
}

void addDateTime(Json& data, const char* key, const QByteArray& record, int offset)
{
    if (!fits(record, offset, DateSize) || data.contains(key))
        return;
    data[key] = fdDateTimeToTime(reinterpret_cast<const quint8*>(record.constData()) + offset);
}

} // namespace

quint32 fdDateTimeToTime(const quint8* dateTime)
{
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0; e.g. year byte 24 gives 2000 + 24 - 1900 = 124,
    // the year 2024.
    tm.tm_year = 2000 + dateTime[0] - 1900;
    tm.tm_mon = dateTime[1] - 1;
    tm.tm_mday = dateTime[2];
    tm.tm_hour = dateTime[3];
    tm.tm_min = dateTime[4];
    tm.tm_sec = 0;
    // The record says nothing of daylight-saving time: let the zone rules decide.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // A mktime failure or any moment outside qint32 gives 0xFFFFFFFF; a negative time that fits
    // comes back as its two's complement bits.
    if (t == std::time_t(-1) || t > std::time_t(std::numeric_limits<qint32>::max())
        || t < std::time_t(std::numeric_limits<qint32>::min()))
        return 0xFFFFFFFFu;
    return quint32(qint32(t));
}

void decodeFiscalDocument(Json& data, quint32 type, const QByteArray& record)
{
    // Only these types have a known layout; any other type leaves data untouched, not even turned
    // into an object.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 21:
    case 31:
    case 41:
        break;
    default:
        return;
    }
    // data is made an object if the type field was not set, so keys can be added to it.
    if (!data.is_object())
        data = Json::object();
    addDateTime(data, "fd_date", record, DateOffset);
    addUnsigned(data, "fd_number", record, NumberOffset, 4);
    addUnsigned(data, "fd_sign", record, SignOffset, 4);

    switch (type) {
    case 1:
    case 6:
    case 11:
        addText(data, "inn", record, 13, 12);
        addText(data, "kkt_regnum", record, 25, 20);
        // Type 6 carries only the two text fields.
        if (type == 6)
            break;
        addUnsigned(data, "taxcode", record, 45, 1);
        addUnsigned(data, "mode", record, 46, 1);
        if (type == 11)
            addUnsigned(data, "reason", record, 47, 1);
        break;
    case 2:
    case 5:
        addUnsigned(data, "shift_number", record, OwnFieldsOffset, 2);
        break;
    case 3:
    case 4:
    case 31:
    case 41:
        addUnsigned(data, "operation", record, OwnFieldsOffset, 1);
        // Hundredths in 40 bits; the library's money unit is ten-thousandths.
        if (fits(record, 14, 5) && !data.contains("summa"))
            data["summa"] = le::read(record, 14, 5) * 100u;
        break;
    case 21:
        addUnsigned(data, "wait_count", record, OwnFieldsOffset, 4);
        // The date follows the 4-byte count held in bytes 13 to 16.
        addDateTime(data, "first_waiting_date", record, 17);
        break;
    }
}

int CommandGetFd::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    VLOG_DEBUG(QStringLiteral("get fd begin"));
    Json json;
    if (const int result = requestjson::parseRequest(request, json))
        return result;
    const FieldCodec codec;
    QByteArray body;
    // The document number is the only request field, so a failed write rejects with its name
    // alone.
    if (!codec.write(json, tags::FdDocId, body))
        return reject(Json::array({codec.name(tags::FdDocId)}));
    return setPacket(102, body);
}

Json CommandGetFd::parse(const QByteArray& body)
{
    Json data;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    // An absent type reads as 0, which decodeFiscalDocument ignores.
    const quint32 type = parser.toUInt(tags::FdDocType, 0);
    parser.setJsonField(data, tags::FdDocType);
    decodeFiscalDocument(data, type, parser.value(tags::FdDocData));
    return data;
}

} // namespace velmora::lib
