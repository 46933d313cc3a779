// Random receive buffers through the frame check, the reply decoder, the TLV walk, the JSON
// conversion and the run-length decoder: none may read outside its buffer or throw.
#include "core/json.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/rle.h"
#include "core/tlvdictionary.h"
#include "core/tlvparser.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    Packet::check(bytes);
    PacketReply reply;
    if (reply.parse(bytes) == Packet::Complete) {
        TLVParser body(TLVDictionaryRegistry::instance().main);
        body.parse(reply.body);
    }

    // The same bytes as a reply body with a valid envelope around them, so the TLV walk is
    // reached without having to guess a CRC.
    const QByteArray frame = Packet::make(1, QString(), bytes);
    if (!frame.isEmpty() && reply.parse(frame) == Packet::Complete) {
        const auto& registry = TLVDictionaryRegistry::instance();
        for (const TLVDictionary* dict : {registry.main, registry.document, registry.context}) {
            TLVParser parser(dict);
            parser.parse(reply.body);
            Json json;
            for (quint16 tag = 0; tag < 200; ++tag) {
                parser.setJsonField(json, tag);
                parser.values(tag);
                parser.toUInt64(tag, 0);
            }
            velmora::dumpJson(json);
        }
        velmora::dumpJson(deviceInfoToJson(reply.body));
    }

    rleDecode(bytes);
    return 0;
}
