/*
 * Command 1 sends no body. parse copies the fixed tag fields and composes a version text from the
 * version, build and flags tags.
 */
#include "commandgetinfo.h"

#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"

namespace velmora::lib {

namespace {

enum : quint32 { FlagDebug = 0x1, FlagWifi = 0x2, FlagKz = 0x4 };
} // namespace

int CommandGetInfo::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    return setPacket(1, QByteArray());
}

Json CommandGetInfo::parse(const QByteArray& body)
{
    Json data;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    for (quint16 tag : {tags::Serial, tags::FlashBank, tags::FlashSize, tags::GoodsCount, tags::ActiveGoods,
                        tags::BootVersion, tags::LineLength, tags::FfdVersion})
        parser.setJsonField(data, tag);

    const quint32 version = parser.toUInt(tags::Version, 0);
    const quint32 build = parser.toUInt(tags::Build, 0);
    const quint32 flags = parser.toUInt(tags::Flags, 0);
    // The bits above the low 12 are the major, the low 12 the minor; e.g. version 0x2005 with
    // build 7 gives "2.5.7".
    QString text = QStringLiteral("%1.%2.%3").arg(version >> 12).arg(version & 0xFFF).arg(build);
    if (flags & FlagDebug)
        text += QLatin1Char('d');
    // Each text ends in either wifi or lan; e.g. flags 0x5 (debug and kz) give "2.5.7d lan kz".
    text += (flags & FlagWifi) ? QLatin1String(" wifi") : QLatin1String(" lan");
    if (flags & FlagKz)
        text += QLatin1String(" kz");
    // data is made an object even when none of the copied tags was present.
    if (!data.is_object())
        data = Json::object();
    data["version"] = text.toStdString();
    return data;
}

} // namespace velmora::lib
