/*
 * Reads a device's goods with the query of its firmware generation, turns the reply into goods
 * rows and replaces the device's rows in the local table. start picks the generation from
 * config.minor. Each import method launches one query. Its callback either ends Unchanged when the
 * reply has no table, or passes the extracted data to a parser. The parsers differ only in the
 * generation they pass on and in the malformed count. All of them end in storeImported, which sets
 * the final status and text.
 */
#include "goodsdeviceimport.h"

#include "goodsimport.h"
#include "model/bomconfig.h"
#include "net/netqueryapireadgoods.h"
#include "net/netqueryreadgoods.h"

using goods::Generation;
using goods::GoodsRow;

GoodsDeviceImport::GoodsDeviceImport(qint64 devId, const BomConfig& config, QObject* parent)
    : GoodsDeviceExchange(parent), devId(devId), config(config)
{
}

void GoodsDeviceImport::start(const QString& address, const QString& serial)
{
    if (!begin(address, serial))
        return;
    // Unlike the export, the generation is worked out at start rather than at construction.
    switch (goods::generationOf(config.minor)) {
    case Generation::RecordTable:
        importLegacy();
        break;
    case Generation::ApiUnitText:
        import59();
        break;
    case Generation::ApiUnitCode:
        import64();
        break;
    }
}

void GoodsDeviceImport::importLegacy()
{
    launch(device().readGoods(), [this](const QByteArray& reply) {
        QByteArray records;
        // When no record table can be taken from the reply, the import ends Completed, Unchanged,
        // and the local table is not touched.
        if (goods::recordsOfReply(reply, records))
            parseGoodsDataLegacy(records);
        else
            finish(Completed, QString(), Unchanged);
    });
}

void GoodsDeviceImport::import59()
{
    launch(device().apiReadGoods(1, 0), [this](const QByteArray& reply) {
        Json data;
        if (goods::itemsOfReply(reply, data))
            parseGoodsData59(data);
        else
            finish(Completed, QString(), Unchanged);
    });
}

void GoodsDeviceImport::import64()
{
    // This sends the same query and uses the same extraction as import59; only the parser, and so
    // the generation stored, differs.
    launch(device().apiReadGoods(1, 0), [this](const QByteArray& reply) {
        Json data;
        if (goods::itemsOfReply(reply, data))
            parseGoodsData64(data);
        else
            finish(Completed, QString(), Unchanged);
    });
}

void GoodsDeviceImport::parseGoodsDataLegacy(const QByteArray& records)
{
    // Records are parsed without a malformed count, so only the rows the table refuses are
    // reported.
    storeImported(Generation::RecordTable, goods::rowsFromRecords(config, records), 0);
}

void GoodsDeviceImport::parseGoodsData59(const Json& data)
{
    const goods::ItemRows items = goods::rowsFromItems(config, data);
    storeImported(Generation::ApiUnitText, items.rows, items.malformed);
}

void GoodsDeviceImport::parseGoodsData64(const Json& data)
{
    const goods::ItemRows items = goods::rowsFromItems(config, data);
    storeImported(Generation::ApiUnitCode, items.rows, items.malformed);
}

void GoodsDeviceImport::storeImported(Generation generation, const QList<GoodsRow>& rows, int malformed)
{
    // The replacement deletes and inserts in one call. Both failure statuses leave the old rows
    // and end LocalStore, differing only in the message.
    const goods::ReplaceResult result = goods::replaceDeviceGoods(devId, generation, rows);
    switch (result.status) {
    case goods::ReplaceResult::DeleteFailed:
        finish(Failed, QStringLiteral("Ошибка удаления номенклатуры"), LocalStore);
        return;
    case goods::ReplaceResult::DatabaseFailed:
        finish(Failed, QStringLiteral("Ошибка БД"), LocalStore);
        return;
    case goods::ReplaceResult::Done:
        break;
    }
    // For example, 2 rows refused by the table and 1 unreadable item give "(Ошибок: 3)"; with
    // none, the text stays empty.
    const int errors = result.refused + malformed;
    finish(Completed, errors
                          ? QStringLiteral("Строки с ошибками были игнорированы при импорте. (Ошибок: %1)").arg(errors)
                          : QString());
}
