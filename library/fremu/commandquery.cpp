#include "commandquery.h"

#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"

namespace velmora::lib {

namespace {
// Scalars of a task result, in the order they are read.
constexpr quint16 ResultTags[] = {
    tags::FdDate,  tags::FdNumber,   tags::FdSign,    tags::ShiftId,   tags::FdShiftState,      tags::FdFail,
    tags::FdError, tags::FdOverflow, tags::ShiftCash, tags::FdWaiting, tags::FdWaitingDocument, tags::FdWaitingDate};
// Receipt counts and totals by operation: sales, sales returns, sales corrections, then
// the same for purchases.
constexpr quint16 BlockTags[] = {tags::Sales, tags::SalesReturn, tags::SalesCorrection,
                                 tags::Buys,  tags::BuysReturn,  tags::BuysCorrection};
// Marking-code check results.
constexpr quint16 MarkTags[] = {tags::MarkValidationStatus, tags::MarkResultCode, tags::MarkStatus,
                                tags::MarkOnlineType, tags::MarkHandleCode};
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

    const QByteArray document = parser.value(tags::FdDocData);
    if (!document.isEmpty())
        parser.setJsonValue(data, tags::FdDocData, document.toBase64().toStdString());

    for (quint16 tag : BlockTags) {
        if (!parser.contains(tag))
            continue;
        TLVParser block(dictionary);
        block.parse(parser.value(tag));
        Json totals;
        block.setJsonField(totals, tags::CheckCount);
        block.setJsonField(totals, tags::CheckTotal);
        parser.setJsonValue(data, tag, totals);
    }

    for (quint16 tag : MarkTags)
        parser.setJsonField(data, tag);
    VLOG_DEBUG(QString::fromStdString(velmora::dumpJson(data)));
    return data;
}

} // namespace velmora::lib
