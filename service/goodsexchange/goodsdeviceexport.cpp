/*
 * Turns local goods rows into the payload of the device's firmware generation and sends it in one
 * query. prepare resets all built state, refuses lists too long to number, and fills either the
 * record image and count or the API items. start sends that once, and only after a successful
 * prepare. repair needs no prepare. Both routes end through runExport, which completes on any
 * reply.
 */
#include "goodsdeviceexport.h"

#include "goodsexport.h"
#include "model/bomconfig.h"
#include "net/netqueryapideletegoods.h"
#include "net/netqueryapiwritegoods.h"
#include "net/netqueryfixzgoods.h"
#include "net/netquerywritegoods.h"

using goods::Generation;
using goods::GoodsRow;

GoodsDeviceExport::GoodsDeviceExport(const BomConfig& config, QObject* parent)
    : GoodsDeviceExchange(parent), config(config), generation(goods::generationOf(config.minor))
{
}

bool GoodsDeviceExport::prepare(const QList<GoodsRow>& rows)
{
    // Resetting everything first means a refused prepare leaves nothing that start would send.
    prepared = false;
    refusalText.clear();
    image.clear();
    recordCount = 0;
    items.clear();
    // Goods numbers and the record count are 16-bit on the device: more rows would wrap.
    if (rows.size() > goods::maxExportRows(generation)) {
        refusalText =
            QStringLiteral("Слишком много товаров для ККТ (не более %1)").arg(goods::maxExportRows(generation));
        return false;
    }
    // The generation is fixed at construction from the config's minor version.
    switch (generation) {
    case Generation::RecordTable:
        exportLegacy(rows);
        break;
    case Generation::ApiUnitText:
        export59(rows);
        break;
    case Generation::ApiUnitCode:
        export64(rows);
        break;
    }
    prepared = true;
    return true;
}

void GoodsDeviceExport::exportLegacy(const QList<GoodsRow>& rows)
{
    recordCount = goods::buildRecordsLegacy(config, rows, image);
}

void GoodsDeviceExport::export59(const QList<GoodsRow>& rows)
{
    items = goods::buildItems59(config, rows);
}

void GoodsDeviceExport::export64(const QList<GoodsRow>& rows)
{
    items = goods::buildItems64(config, rows);
}

void GoodsDeviceExport::start(const QString& address, const QString& serial)
{
    if (!prepared || !begin(address, serial))
        return;
    // Clearing the flag before sending means a second start needs a new prepare.
    prepared = false;
    NetQuery* query = nullptr;
    if (generation == Generation::RecordTable)
        query = device().writeGoods(quint16(recordCount), image);
    else if (items.isEmpty())
        // An empty table empties the device.
        query = device().apiDeleteGoods(1, 0);
    else
        query = device().apiWriteGoods(items, true);
    image.clear();
    items.clear();
    runExport(query);
}

void GoodsDeviceExport::repair(const QString& address, const QString& serial)
{
    if (!begin(address, serial))
        return;
    runExport(device().fixZGoods());
}

void GoodsDeviceExport::runExport(NetQuery* query)
{
    // The success path ignores the reply's content and reports the same text for exports and
    // repairs.
    launch(query,
           [this](const QByteArray&) { finish(Completed, QStringLiteral("Выгрузка номенклатуры успешно завершена")); });
}
