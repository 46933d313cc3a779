/*
 * Builds, serializes, names and recognises fiscal document archives. An instance keeps its blocks
 * in one data area and records where each begins. start() resets both to the registration block at
 * offset 0, append() adds documents, and bytes() puts the magic, count and offset table in front.
 * write() names the file by range for placeArchiveFile, while holds() and holding() check files
 * already in a folder.
 */
#include "fiscalarchive.h"

#include "core/le.h"
#include "core/tags.h"
#include "core/tlvparser.h"

#include <QDir>
#include <QFile>

namespace {

// Larger files are no archive this tool wrote (it builds each in memory) and are not read.
constexpr qint64 MaxArchiveSize = 256 * 1024 * 1024;

} // namespace

QByteArray FiscalArchive::registrationBlock(quint8 regCount, const QByteArray& data)
{
    if (data.size() > 0xFFFF)
        return QByteArray();
    QByteArray block;
    // Example: regCount 0 or 1 gives type 1, and 2 or more gives 11. The length fits 16 bits
    // because of the check above.
    le::append16(block, regCount < 2 ? RegistrationReport : ChangedRegistrationReport);
    le::append16(block, quint16(data.size()));
    return block + data;
}

void FiscalArchive::start(const QByteArray& regBlock)
{
    data = regBlock;
    // Offset 0 is the registration block's, and each document's offset is the data size before it,
    // so offsets.size() counts blocks.
    offsets = {0};
}

void FiscalArchive::append(const QByteArray& document)
{
    offsets.append(data.size());
    data.append(document);
}

QByteArray FiscalArchive::bytes() const
{
    QByteArray out("CRPT");
    out.reserve(8 + 4 * offsets.size() + data.size());
    le::append32(out, quint32(offsets.size()));
    for (int offset : offsets)
        le::append32(out, quint32(offset));
    return out + data;
}

QString FiscalArchive::fileName(const QByteArray& fdNumber, uint first, uint last)
{
    return QStringLiteral("Arc_%1_%2_%3.crpt").arg(archiveNamePart(fdNumber)).arg(first).arg(last);
}

QString FiscalArchive::fileNames()
{
    return QStringLiteral("Arc_[0-9A-Za-z_-]*_[0-9]+_[0-9]+\\.crpt");
}

ArchiveResult FiscalArchive::write(const QString& folder, const QByteArray& fdNumber, uint first, uint last) const
{
    ArchiveResult result;
    // With only the registration block nothing is written: the result stays NothingToWrite with an
    // empty path.
    if (!hasDocuments())
        return result;
    result.path = QDir(folder).absoluteFilePath(fileName(fdNumber, first, last));
    placeArchiveFile(bytes(), result);
    return result;
}

bool FiscalArchive::hasMarkingCodes(const QByteArray& document)
{
    if (document.size() < 4)
        return false;
    // The body length is taken from the block's head at byte 2; mid() clips it to the bytes
    // present.
    const int length = le::u16(document, 2);
    TLVParser receipt;
    receipt.parse(document.mid(4, length));
    const QList<QByteArray> items = receipt.values(tags::fiscal::Item);
    for (const QByteArray& item : items) {
        TLVParser fields;
        fields.parse(item);
        if (fields.contains(tags::fiscal::MarkStamp))
            return true;
    }
    return false;
}

bool FiscalArchive::holds(const QByteArray& bytes, const QByteArray& regBlock, uint first, uint last, bool markedOnly)
{
    if (first > last || bytes.size() < 8 || !bytes.startsWith("CRPT"))
        return false;
    const quint64 count = le::u32(bytes, 4);
    // The range is computed in 64 bits so that first 0 with last 0xFFFFFFFF gives 2^32 instead of
    // wrapping to 0.
    const quint64 range = quint64(last) - first + 1;
    // Block 0 is the registration block, so count - 1 documents must fit the range, and at least
    // one is required.
    if (count < 2 || count - 1 > range)
        return false;
    const quint64 dataStart = 8 + 4 * count;
    if (dataStart > quint64(bytes.size()))
        return false;
    const qint64 dataSize = bytes.size() - qint64(dataStart);
    // start(i) reads offset i from the table; start(count) stands for the end of the data area, so
    // the last block's size comes out as the rest.
    const auto start = [&](quint64 i) { return i < count ? qint64(le::u32(bytes, qint64(8 + 4 * i))) : dataSize; };
    if (start(0) != 0 || start(1) != regBlock.size() || bytes.mid(int(dataStart), regBlock.size()) != regBlock)
        return false;
    // A document left out is proved absent only by the marking filter: a short archive
    // counts for a run with the filter when each document it has carries marking codes.
    const bool whole = count - 1 == range;
    if (!whole && !markedOnly)
        return false;
    // previous starts one below first, so the first document may carry the number first itself;
    // numbers must then rise strictly.
    qint64 previous = qint64(first) - 1;
    for (quint64 i = 1; i < count; ++i) {
        const qint64 from = start(i);
        const qint64 size = start(i + 1) - from;
        // Offsets that fall give a negative size, which this test also rejects.
        if (size < 4 || from + size > dataSize)
            return false;
        const QByteArray block = bytes.mid(int(qint64(dataStart) + from), int(size));
        // A block shorter than its head says is cut short.
        const int length = le::u16(block, 2);
        if (4 + length > size)
            return false;
        TLVParser fields;
        fields.parse(block.mid(4, length));
        // A block without its number cannot say which document it is.
        if (!fields.contains(tags::fiscal::DocNumber))
            return false;
        const qint64 number = fields.toUInt(tags::fiscal::DocNumber, 0);
        if (number <= previous || number > qint64(last))
            return false;
        if (!whole && !hasMarkingCodes(block))
            return false;
        previous = number;
    }
    return true;
}

FiscalArchive::Held FiscalArchive::holding(const QString& folder, const QByteArray& fdNumber,
                                           const QByteArray& regBlock, uint number, uint driveLast, bool markedOnly)
{
    Held best;
    const QString prefix = QStringLiteral("Arc_%1_").arg(archiveNamePart(fdNumber));
    const QString suffix = QStringLiteral(".crpt");
    const QDir dir(folder);
    // The wildcard only narrows the listing, and symlinks are left out. The name checks below
    // decide.
    const QStringList names = dir.entryList({prefix + QLatin1Char('*') + suffix}, QDir::Files | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        const QStringList range = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).split('_');
        bool firstRead = false;
        bool lastRead = false;
        const uint first = range.value(0).toUInt(&firstRead);
        const uint last = range.value(1).toUInt(&lastRead);
        // Only a name this tool gives: no leading zeros, no signs, no other parts.
        if (range.size() != 2 || !firstRead || !lastRead || fileName(fdNumber, first, last) != name)
            continue;
        // Ranges that miss number, reach past the drive's last document or end no later than the
        // best found so far are skipped before any reading.
        if (first > number || last < number || last > driveLast || (!best.path.isEmpty() && last <= best.last))
            continue;
        QFile file(dir.absoluteFilePath(name));
        if (file.size() > MaxArchiveSize || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError || !holds(bytes, regBlock, first, last, markedOnly))
            continue;
        best.path = file.fileName();
        best.first = first;
        best.last = last;
    }
    return best;
}
