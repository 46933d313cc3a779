// The console tool's and the shift journal's handling of what the device sends: shift
// records in both layouts and the shift-documents reply, on to the rows of the three CSV
// files.

#include "model/bomconfigfactory.h"
#include "model/shiftrecords.h"
#include "shiftcsv/shiftcsvformat.h"
#include "shiftcsv/shiftdocumentscsv.h"
#include "shiftcsv/shiftitemscsv.h"
#include "shiftcsv/shifttotalscsv.h"

#include <QByteArray>
#include <QLocale>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    static const auto legacy = BomConfigFactory::instance()->create(2, 55, 60, 0, 0);
    static const auto later = BomConfigFactory::instance()->create(3, 64, 120, 1, 0);
    const auto& bundle = (data[0] & 1) ? later : legacy;
    const ShiftCsvFormat format{QLocale(QLocale::Russian, QLocale::Russia)};
    switch (data[0] % 3) {
    case 0: {
        const auto shifts = readShiftRecords(*bundle->shift, bytes);
        ShiftTotalsCsv::rows(shifts, format);
        for (const auto& s : shifts)
            (void)s->firstDocAddress();
        // The windows' strict reading of the same bytes as a whole reply.
        QList<QSharedPointer<BomShift>> strict;
        QString error;
        decodeShiftRecords(*bundle->shift, bytes, &strict, &error);
        break;
    }
    case 1: {
        const auto documents = readShiftDocuments(bytes);
        ShiftDocumentsCsv::rows(documents, format);
        ShiftItemsCsv::rows(documents, *bundle->vat, format);
        QList<QSharedPointer<ShiftDocument>> strict;
        QString error;
        decodeShiftDocuments(bytes, &strict, &error);
        break;
    }
    default: {
        ShiftDocument document;
        document.parse(data[0], bytes);
        ShiftDocumentsCsv::row(document, format);
        ShiftItemsCsv::rows(document, *bundle->vat, format);
        break;
    }
    }
    return 0;
}
