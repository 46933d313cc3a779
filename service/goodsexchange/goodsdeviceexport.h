#pragma once

#include "goodsdeviceexchange.h"
#include "goodstable.h"

#include <QByteArray>
#include <QList>
#include <QString>

class BomConfig;

// Writes rows of the local goods table into a device in the form its firmware keeps: below
// minor version 59 the whole record table, from 59 on goods API items, the device's goods
// deleted first (an empty list deletes them all). The position of a row, counted from 1, is
// its goods number or id on the device. Also the goods repair, which clears the first record
// of the device's record table. Both end Completed with "Выгрузка номенклатуры успешно
// завершена", or Failed (DeviceQuery) or Stopped with the query's end; the device's reply is
// not read.
class GoodsDeviceExport : public GoodsDeviceExchange
{
    Q_OBJECT

public:
    // config (the device's, for its firmware generation and what its goods carry) must
    // outlive the export.
    explicit GoodsDeviceExport(const BomConfig& config, QObject* parent = nullptr);

    // Builds what the device receives of the rows, in their order. False, with the reason in
    // refusal(), when the device cannot number that many rows; nothing is built then.
    bool prepare(const QList<goods::GoodsRow>& rows);
    QString refusal() const { return refusalText; }
    // Sends what the last successful prepare() built to the device at `address` with that
    // serial; nothing without one, or when the export ran before. What was built goes with the
    // query.
    void start(const QString& address, const QString& serial);
    // The goods repair of the device; nothing when the export ran before.
    void repair(const QString& address, const QString& serial);

private:
    // What each generation sends, built from the rows.
    void exportLegacy(const QList<goods::GoodsRow>& rows);
    void export59(const QList<goods::GoodsRow>& rows);
    void export64(const QList<goods::GoodsRow>& rows);
    void runExport(NetQuery* query);

    const BomConfig& config;
    goods::Generation generation;
    bool prepared = false;
    QString refusalText;
    QByteArray image; // the record table
    int recordCount = 0;
    QList<QByteArray> items; // the goods API items
};
