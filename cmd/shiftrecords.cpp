/*
 * Turns two kinds of device reply into lists of objects. A packed byte stream is read record by
 * record through the prototype's create() and read(). A JSON array of Base64 documents becomes
 * ShiftDocument objects. Both return whatever was gathered before a stop, and an empty list when
 * the input cannot be opened or parsed.
 */
#include "shiftrecords.h"

#include "jsonvalue.h"

#include <QBuffer>

QList<QSharedPointer<BomShift>> readShiftRecords(const BomShift& prototype, const QByteArray& records,
                                                 const std::function<void(const BomShift&)>& each)
{
    QList<QSharedPointer<BomShift>> list;
    QBuffer device;
    device.setData(records);
    if (!device.open(QIODevice::ReadOnly))
        return list;
    while (!device.atEnd()) {
        const qint64 before = device.pos();
        QSharedPointer<BomShift> record = prototype.create();
        // A prototype that cannot make a record ends the read; the records kept so far are
        // returned.
        if (!record)
            break;
        record->read(&device);
        // A record class that takes nothing from the buffer would keep the loop on one spot.
        if (device.pos() <= before)
            break;
        if (record->number() == -1)
            continue;
        list.append(record);
        if (each)
            each(*record);
    }
    device.close();
    return list;
}

QList<QSharedPointer<ShiftDocument>> readShiftDocuments(const QByteArray& response)
{
    QList<QSharedPointer<ShiftDocument>> list;
    // A shift without documents comes back without any JSON text at all.
    if (response.isEmpty())
        return list;
    const Json reply = velmora::parseJson(response);
    if (!reply.is_array())
        return list;
    for (const Json& element : reply) {
        const int kind = int(jsonvalue::integer(element, "type"));
        // Whatever parse makes of these bytes, the list keeps one document for each array element.
        const QByteArray bytes = QByteArray::fromBase64(jsonvalue::text(element, "data"));
        auto document = QSharedPointer<ShiftDocument>::create();
        document->parse(kind, bytes);
        list.append(document);
    }
    return list;
}
