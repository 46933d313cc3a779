// Random bytes as a fiscal document archive found in an output folder: whether it holds a
// range is answered without reading outside the bytes, and an archive built from documents of
// the range, whatever they carry, always holds it.
#include "archive/fiscalarchive.h"
#include "core/le.h"
#include "core/tags.h"
#include "core/tlv.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A document as the device delivers it: type 3, its number, then a text of the given bytes.
QByteArray document(quint32 number, const QByteArray& text)
{
    QByteArray body;
    tlv::appendUInt(body, tags::fiscal::DocNumber, number, 4);
    tlv::append(body, tags::fiscal::Name, text);
    QByteArray out;
    le::append16(out, 3);
    le::append16(out, quint16(body.size()));
    return out + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 6)
        return 0;
    const QByteArray in(reinterpret_cast<const char*>(bytes), int(qMin<size_t>(size, 1 << 17)));
    const uint first = le::u32(in, 0);
    const uint last = first + quint8(in.at(4));
    const QByteArray regBlock = FiscalArchive::registrationBlock(1, in.mid(5, 7));
    const QByteArray rest = in.mid(5);

    for (bool markedOnly : {false, true}) {
        FiscalArchive::holds(rest, regBlock, first, last, markedOnly);
        FiscalArchive::holds(rest, rest.left(11), first, last, markedOnly);
    }

    if (last < first)
        return 0;
    FiscalArchive archive;
    archive.start(regBlock);
    int pos = 0;
    for (uint n = first; n <= last && pos < rest.size(); ++n) {
        const int length = quint8(rest.at(pos++));
        archive.append(document(n, rest.mid(pos, length)));
        pos += length;
        if (n == last)
            break;
    }
    // Every document of its range: it holds them for a run with the marking filter or without.
    if (archive.hasDocuments()) {
        check(FiscalArchive::holds(archive.bytes(), regBlock, first, archive.lastDocument(first), false));
        check(FiscalArchive::holds(archive.bytes(), regBlock, first, archive.lastDocument(first), true));
    }
    return 0;
}
