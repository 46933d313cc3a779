/*
 * Assembles a marking-notification archive in memory and hands it to placeArchiveFile. header()
 * fills the fixed fields from Info. build() splits the raw records with NotificationRecord::split
 * and wraps each in an entry head. It then computes the CRC over the header followed by the body
 * and puts that CRC between the two in the file.
 */
#include "notificationarchive.h"

#include "core/codepages.h"
#include "core/le.h"
#include "core/packet.h"
#include "notificationrecord.h"
#include "programtitle.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextCodec>

namespace {

QByteArray cp866(const QString& text)
{
    QTextCodec* codec = codepages::cp866();
    // Without a CP866 codec the text is encoded as Latin-1 instead.
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

} // namespace

QByteArray NotificationArchive::fitToWidth(const QByteArray& bytes, int width)
{
    // Example: width 4 turns "AB" into "AB  " and "ABCDEF" into "ABCD".
    return bytes.size() >= width ? bytes.left(width) : bytes + QByteArray(width - bytes.size(), ' ');
}

QByteArray NotificationArchive::header(const Info& info)
{
    const QList<uint>& numbers = info.confirmedNumbers;
    QByteArray out;
    // 66 + 256 + 20 + 16 + 1 + 4 + 4 + 4 comes to 371, the HeaderSize reserved here.
    out.reserve(HeaderSize);
    out += fitToWidth(cp866(QStringLiteral("Отчет о реализации маркированного товара")), 66);
    out += fitToWidth(cp866(importProgramTitle()), 256);
    out += fitToWidth(cp866(info.regNumber), 20);
    out += fitToWidth(info.fdNumber, 16);
    out += char(info.kktFfdVersion);
    // An empty list writes zero for both the first and the last number.
    le::append32(out, numbers.isEmpty() ? 0 : numbers.first());
    le::append32(out, numbers.isEmpty() ? 0 : numbers.last());
    le::append32(out, quint32(numbers.size()));
    return out;
}

bool NotificationArchive::build(const Info& info, const QByteArray& records, QByteArray* out)
{
    QList<NotificationRecord> split;
    // A record count that differs from the count of confirmed numbers fails the build before out
    // is touched.
    if (!NotificationRecord::split(records, &split) || split.size() != info.confirmedNumbers.size())
        return false;
    QByteArray body;
    body.reserve(records.size() + 4 * split.size());
    for (const NotificationRecord& record : split) {
        le::append16(body, quint16(EntryType));
        le::append16(body, quint16(record.length()));
        body += record.bytes();
    }
    const QByteArray head = header(info);
    const QByteArray covered = head + body;
    QByteArray file = head;
    file.reserve(HeaderSize + CrcSize + body.size());
    le::append32(file, crc32(covered.constData(), covered.size()));
    file += body;
    if (out)
        *out = file;
    return true;
}

QString NotificationArchive::fileName(const QByteArray& fdNumber, uint first, uint last)
{
    return QStringLiteral("Umt_%1_%2_%3.crpt2").arg(archiveNamePart(fdNumber)).arg(first).arg(last);
}

QString NotificationArchive::fileNames(const QByteArray& fdNumber)
{
    return QStringLiteral("Umt_%1_[0-9]+_[0-9]+\\.crpt2").arg(QRegularExpression::escape(archiveNamePart(fdNumber)));
}

void NotificationArchive::place(const QByteArray& bytes, ArchiveResult& result)
{
    placeArchiveFile(bytes, result);
}
