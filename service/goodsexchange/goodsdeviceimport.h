#pragma once

#include "core/json.h"
#include "goodsdeviceexchange.h"
#include "goodstable.h"

#include <QByteArray>
#include <QList>
#include <QString>

class BomConfig;

// Reads a device's goods table in the form its firmware keeps (the record table below minor
// version 59, the goods API from 59 on) and puts it in place of the device's rows in the local
// table "goods". It ends
// - Completed when the rows were replaced; the text then counts the rows left out (refused by
//   the table or unreadable), empty when there were none;
// - Completed, Unchanged, when the reply carried no goods table;
// - Failed, LocalStore ("Ошибка удаления номенклатуры", "Ошибка БД") when the old rows stay;
// - Failed, DeviceQuery, or Stopped with the query's end.
class GoodsDeviceImport : public GoodsDeviceExchange
{
    Q_OBJECT

public:
    // devId: the device's rows in the local table; config (the device's, for its firmware
    // generation and texts) must outlive the import.
    GoodsDeviceImport(qint64 devId, const BomConfig& config, QObject* parent = nullptr);

    // Reads the goods of the device at `address` with that serial; nothing when the import ran
    // before.
    void start(const QString& address, const QString& serial);

private:
    // The query of each generation; the reply goes to the matching parser.
    void importLegacy();
    void import59();
    void import64();
    void parseGoodsDataLegacy(const QByteArray& records);
    void parseGoodsData59(const Json& data);
    void parseGoodsData64(const Json& data);
    void storeImported(goods::Generation generation, const QList<goods::GoodsRow>& rows, int malformed);

    qint64 devId;
    const BomConfig& config;
};
