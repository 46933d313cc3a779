#include "fiscalarchive.h"

#include "core/le.h"
#include "core/tags.h"
#include "core/tlvparser.h"

#include <QDir>

QByteArray FiscalArchive::registrationBlock(quint8 regCount, const QByteArray& data)
{
    if (data.size() > 0xFFFF)
        return QByteArray();
    QByteArray block;
    le::append16(block, regCount < 2 ? RegistrationReport : ChangedRegistrationReport);
    le::append16(block, quint16(data.size()));
    return block + data;
}

void FiscalArchive::start(const QByteArray& regBlock)
{
    data = regBlock;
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
