#include "commandfremuquery.h"

#include <logging.h>
#include <tlvparser.h>

namespace {
enum : quint16 {
    TagDocData = 21,
    TagCheckCount = 109,
    TagCheckTotal = 110,
};
// Scalars of a task result, in the order they are read.
constexpr quint16 ResultTags[] = {58, 59, 60, 43, 82, 101, 100, 102, 15, 83, 84, 85};
// Receipt counts and totals by operation: sales, sales returns, sales corrections, then
// the same for purchases.
constexpr quint16 BlockTags[] = {103, 105, 107, 104, 106, 108};
// Marking-code check results.
constexpr quint16 MarkTags[] = {170, 171, 163, 173, 172};
} // namespace

int CommandQuery::prepare()
{
    VLOG_DEBUG(QStringLiteral("query begin"));
    // The number sent is the task asked about, not a new one.
    return prepareTaskOnly(212);
}

Json CommandQuery::parse(const QByteArray& body)
{
    const TLVDictionary* dictionary = TLVDictionaryRegistry::instance().main;
    TLVParser parser(dictionary);
    parser.parse(body);
    Json data;
    for (quint16 tag : ResultTags)
        parser.setJsonField(data, tag);

    const QByteArray document = parser.value(TagDocData);
    if (!document.isEmpty())
        parser.setJsonValue(data, TagDocData, document.toBase64().toStdString());

    for (quint16 tag : BlockTags) {
        if (!parser.contains(tag))
            continue;
        TLVParser block(dictionary);
        block.parse(parser.value(tag));
        Json totals;
        block.setJsonField(totals, TagCheckCount);
        block.setJsonField(totals, TagCheckTotal);
        parser.setJsonValue(data, tag, totals);
    }

    for (quint16 tag : MarkTags)
        parser.setJsonField(data, tag);
    VLOG_DEBUG(QString::fromStdString(velmora::dumpJson(data)));
    return data;
}
