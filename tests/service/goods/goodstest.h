#pragma once

#include "fakeregister.h"
#include "model/bomconfig.h"
#include "model/bomconfigfactory.h"
#include "model/devgoods.h"
#include "storetest.h"

#include <QBuffer>
#include <QTextCodec>

#include <memory>

// Shared pieces of the goods tests: device configurations of the three goods generations,
// a stored device to hang rows on, device goods records and goods API items as the device
// sends them.
namespace goodstest {

inline std::unique_ptr<BomConfig> config(int major, int minor, int build, int country = 0)
{
    return BomConfigFactory::instance()->create(major, minor, build, country, 0);
}

// An organisation (id 1) and a device with that id and version text.
inline bool addDevice(qint64 id, const QString& version = QStringLiteral("3.64.120"),
                      const QString& serial = QStringLiteral("00012345"))
{
    const QSqlDatabase db = velmora::db::database();
    return execSql(db, QStringLiteral("insert or ignore into org(id, name, inn) values (1, 'Org', '7700000000')"))
           && execSql(db, QStringLiteral("insert into device(id, serial, version, org_id) values (%1, '%2', '%3', 1)")
                              .arg(id)
                              .arg(serial, version));
}

inline QByteArray cp1251(const QString& text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

// One record-table goods record in the layout of the given class.
struct Record {
    Record(quint16 number, const QString& code, const QString& name = QStringLiteral("Товар"),
           const QByteArray& barcode = QByteArray(), qint64 price = 0, quint8 dept = 1, quint8 attribute = 1,
           quint8 extension = 0, const QString& unit = QString())
        : number(number),
          code(code),
          name(name),
          barcode(barcode),
          price(price),
          dept(dept),
          attribute(attribute),
          extension(extension),
          unit(unit)
    {
    }

    quint16 number;
    QString code;
    QString name;
    QByteArray barcode;
    qint64 price; // ten-thousandths
    quint8 dept;
    quint8 attribute;
    quint8 extension;
    QString unit;
};

template <class Layout>
QByteArray recordBytes(const BomConfig& config, const Record& r)
{
    Layout record(config.textConv.get(), r.number);
    toDeviceText(config.textConv.get(), r.code, record.code, sizeof record.code);
    toDeviceText(config.textConv.get(), r.name, record.goodsName, sizeof record.goodsName);
    toDeviceText(config.textConv.get(), r.unit, record.unit, sizeof record.unit);
    record.setBarcode(r.barcode);
    record.price = r.price;
    record.dept = r.dept;
    record.attribute = r.attribute;
    record.attributeExt = r.extension;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    record.write(&buffer);
    return out;
}

// A goods API item body (without its goods id) as the device sends it.
struct Item {
    QString intcode;
    QString name = QStringLiteral("Товар");
    QByteArray barcode;
    quint64 price = 0;
    quint8 dept = 1;
    quint8 attribute = 1;
    quint8 extension = 0;
    QString unit;
    std::optional<quint8> unitId;
    std::optional<quint64> excise;
    std::optional<quint16> country;

    QByteArray tlvs() const
    {
        QByteArray out = faketlv::text(41, cp1251(name)) + faketlv::u64(37, price) + faketlv::u8(36, dept)
                         + faketlv::u8(118, attribute) + faketlv::u8(119, extension);
        if (!intcode.isEmpty())
            out += faketlv::text(40, cp1251(intcode));
        if (!barcode.isEmpty())
            out += faketlv::text(133, barcode);
        if (!unit.isEmpty())
            out += faketlv::text(134, cp1251(unit));
        if (unitId)
            out += faketlv::u8(142, *unitId);
        if (excise)
            out += faketlv::u64(137, *excise);
        if (country)
            out += faketlv::u16(143, *country);
        return out;
    }
};

} // namespace goodstest
