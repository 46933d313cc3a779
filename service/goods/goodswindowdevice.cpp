// The goods window's exchange with the device: import, export and the goods repair.
#include "goodswindow.h"

#include "common/appsettings.h"
#include "common/issuewidget.h"
#include "common/netqueryobject.h"
#include "goodsexchange/goodsexport.h"
#include "goodsexchange/goodsimport.h"
#include "goodstablemodel.h"
#include "net/netqueryapideletegoods.h"
#include "net/netqueryapireadgoods.h"
#include "net/netqueryapiwritegoods.h"
#include "net/netqueryfixzgoods.h"
#include "net/netqueryreadgoods.h"
#include "net/netquerywritegoods.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QSqlTableModel>

using goods::Generation;
using goods::GoodsRow;

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString importTitle()
{
    return text("Загрузка из ККТ");
}

QString importQueryTitle()
{
    return text("Загрузка номенклатуры из ККТ");
}

QString exportTitle()
{
    return text("Выгрузка в ККТ");
}

QString exportQueryTitle()
{
    return text("Выгрузка номенклатуры в ККТ");
}

} // namespace

bool GoodsWindow::deviceReachable(const QString& title)
{
    return reachability::check(this, title, ipAddress, NetworkSettings::skipPing());
}

NetQueryObject* GoodsWindow::newRunner()
{
    controller.setDevice(ipAddress, card->serial());
    return new NetQueryObject(this);
}

// ---- import ----

void GoodsWindow::onDeviceImport()
{
    if (!card || !config || !deviceReachable(importTitle()))
        return;
    switch (goods::generationOf(config->minor)) {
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

void GoodsWindow::importLegacy()
{
    NetQueryObject* runner = newRunner();
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray& reply) {
        QByteArray records;
        if (goods::recordsOfReply(reply, records))
            parseGoodsDataLegacy(records);
    });
    runner->run(controller.readGoods(), this, importQueryTitle(), true);
}

void GoodsWindow::import59()
{
    NetQueryObject* runner = newRunner();
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray& reply) {
        Json data;
        if (goods::itemsOfReply(reply, data))
            parseGoodsData59(data);
    });
    runner->run(controller.apiReadGoods(1, 0), this, importQueryTitle(), true);
}

void GoodsWindow::import64()
{
    NetQueryObject* runner = newRunner();
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray& reply) {
        Json data;
        if (goods::itemsOfReply(reply, data))
            parseGoodsData64(data);
    });
    runner->run(controller.apiReadGoods(1, 0), this, importQueryTitle(), true);
}

void GoodsWindow::parseGoodsDataLegacy(const QByteArray& records)
{
    storeImported(Generation::RecordTable, goods::rowsFromRecords(*config, records), 0);
}

void GoodsWindow::parseGoodsData59(const Json& data)
{
    const goods::ItemRows items = goods::rowsFromItems(*config, data);
    storeImported(Generation::ApiUnitText, items.rows, items.malformed);
}

void GoodsWindow::parseGoodsData64(const Json& data)
{
    const goods::ItemRows items = goods::rowsFromItems(*config, data);
    storeImported(Generation::ApiUnitCode, items.rows, items.malformed);
}

void GoodsWindow::storeImported(Generation generation, const QList<GoodsRow>& rows, int malformed)
{
    const goods::ReplaceResult result = goods::replaceDeviceGoods(card->id(), generation, rows);
    switch (result.status) {
    case goods::ReplaceResult::DeleteFailed:
        MessageBox::warning(this, windowTitle(), text("Ошибка удаления номенклатуры"));
        return;
    case goods::ReplaceResult::DatabaseFailed:
        MessageBox::warning(this, windowTitle(), text("Ошибка БД"));
        return;
    case goods::ReplaceResult::Done:
        break;
    }
    model->select();
    if (issues)
        onValidate();
    if (const int errors = result.refused + malformed)
        MessageBox::warning(this, windowTitle(),
                            text("Строки с ошибками были игнорированы при импорте. (Ошибок: %1)").arg(errors));
}

// ---- export ----

void GoodsWindow::onDeviceExport()
{
    if (!card || !config || !submitPendingChanges(false))
        return;
    onValidate();
    if (issues->issueCount(3) > 0) {
        MessageBox::critical(this, exportQueryTitle(), text("Обнаружены критические ошибки. Выгрузка невозможна"));
        return;
    }
    const Generation generation = goods::generationOf(config->minor);
    const QList<GoodsRow> rows = goods::rowsOfModel(model);
    // Goods numbers and the record count are 16-bit on the device: more rows would wrap.
    if (rows.size() > goods::maxExportRows(generation)) {
        MessageBox::critical(this, exportQueryTitle(),
                             text("Слишком много товаров для ККТ (не более %1)").arg(goods::maxExportRows(generation)));
        return;
    }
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
}

void GoodsWindow::exportLegacy(const QList<GoodsRow>& rows)
{
    QByteArray image;
    const int count = goods::buildRecordsLegacy(*config, rows, image);
    if (!deviceReachable(exportTitle()))
        return;
    NetQueryObject* runner = newRunner();
    runExport(controller.writeGoods(quint16(count), image), runner);
}

void GoodsWindow::export59(const QList<GoodsRow>& rows)
{
    sendItems(goods::buildItems59(*config, rows));
}

void GoodsWindow::export64(const QList<GoodsRow>& rows)
{
    sendItems(goods::buildItems64(*config, rows));
}

void GoodsWindow::sendItems(const QList<QByteArray>& items)
{
    if (!deviceReachable(exportTitle()))
        return;
    NetQueryObject* runner = newRunner();
    // An empty table empties the device.
    runExport(items.isEmpty() ? static_cast<NetQuery*>(controller.apiDeleteGoods(1, 0))
                              : controller.apiWriteGoods(items, true),
              runner);
}

void GoodsWindow::onRepair()
{
    if (!card || !config || !deviceReachable(exportTitle()))
        return;
    NetQueryObject* runner = newRunner();
    runExport(controller.fixZGoods(), runner);
}

void GoodsWindow::runExport(NetQuery* query, NetQueryObject* runner)
{
    connect(runner, &NetQueryObject::finished, this, [this]() {
        MessageBox::information(this, windowTitle(), text("Выгрузка номенклатуры успешно завершена"));
    });
    runner->run(query, this, exportQueryTitle(), true);
}
