/*
 * Asks the device, with command 105, for one tag of a stored document and returns its raw bytes.
 * prepare encodes the document ID and tag number from the request with FieldCodec into a
 * little-endian body. parse unwraps the document data TLV.
 */
#include "commandgetfdtag.h"

#include "exportsupport.h"
#include "fieldcodec.h"

#include <logging.h>

namespace {
enum : quint16 { TagDocId = 20, TagDocData = 21, TagFdTag = 87 };
}

int CommandGetFdTag::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    VLOG_DEBUG(QStringLiteral("get fd tag begin"));
    Json json;
    if (const int result = exportsupport::parseRequest(request, json))
        return result;
    const FieldCodec codec;
    QByteArray body;
    QDataStream payload(&body, QIODevice::WriteOnly);
    payload.setByteOrder(QDataStream::LittleEndian);
    Json rejected = Json::array();
    // Both fields are required. Each failure adds its JSON key name to the list, and any entry
    // stops the packet from being built.
    for (quint16 tag : {TagDocId, TagFdTag})
        if (!codec.write(json, tag, payload))
            rejected.push_back(codec.name(tag));
    if (!rejected.empty())
        return reject(rejected);
    return setPacket(105, body);
}

Json CommandGetFdTag::parse(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    const QByteArray value = parser.value(TagDocData);
    // An empty value yields an empty Json; otherwise the bytes are returned as base64 under the
    // key base64.
    if (value.isEmpty())
        return Json();
    return Json{{"base64", value.toBase64().toStdString()}};
}
