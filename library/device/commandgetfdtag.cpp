/*
 * Requests one tag of one fiscal document with command 105 and returns its raw value as Base64.
 */
#include "commandgetfdtag.h"

#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"
#include "transport/fieldcodec.h"
#include "transport/requestjson.h"

namespace velmora::lib {

namespace {
}

int CommandGetFdTag::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    VLOG_DEBUG(QStringLiteral("get fd tag begin"));
    Json json;
    if (const int result = requestjson::parseRequest(request, json))
        return result;
    const FieldCodec codec;
    QByteArray body;
    Json rejected = Json::array();
    // Both fields are tried, so the rejection names every field that could not be written, not
    // just the first.
    for (quint16 tag : {tags::FdDocId, tags::FdTag})
        if (!codec.write(json, tag, body))
            rejected.push_back(codec.name(tag));
    if (!rejected.empty())
        return reject(rejected);
    return setPacket(105, body);
}

Json CommandGetFdTag::parse(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    const QByteArray value = parser.value(tags::FdDocData);
    // An absent or empty value gives null rather than an object holding an empty string.
    if (value.isEmpty())
        return Json();
    return Json{{"base64", value.toBase64().toStdString()}};
}

} // namespace velmora::lib
