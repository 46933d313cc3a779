#include "shiftrecords.h"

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
