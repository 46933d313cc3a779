/*
 * Keeps the eight job titles as 16-byte device-text entries and copies them as one table at
 * imageOffset. New objects start with the default names, so an image that is never read still gets
 * a full table from write.
 */
#include "devpositions.h"

#include "blockio.h"

const QStringList& defaultPositionNames()
{
    static const QStringList names = {
        QString::fromUtf8("Кассир"),   QString::fromUtf8("Ст.кассир"),    QString::fromUtf8("Мл.менеджер"),
        QString::fromUtf8("Менеджер"), QString::fromUtf8("Ст.менеджер"),  QString::fromUtf8("Администратор"),
        QString::fromUtf8("Директор"), QString::fromUtf8("Ген.директор"),
    };
    return names;
}

DevPositions::DevPositions(BomTextConv* textConv, int offset) : conv(textConv), imageOffset(offset)
{
    // The entries must exist before setName runs, because setName ignores an index at or past
    // entries.size().
    for (int i = 0; i < EntryCount; ++i)
        entries.append(QByteArray(EntrySize, '\0'));
    for (int i = 0; i < EntryCount; ++i)
        setName(uint(i), defaultPositionNames().at(i));
}

QString DevPositions::name(uint index) const
{
    if (index >= uint(entries.size()))
        return QString();
    const QByteArray& e = entries.at(int(index));
    return fromDeviceText(conv, e.constData(), e.size());
}

void DevPositions::setName(uint index, const QString& name)
{
    if (index >= uint(EntryCount) || index >= uint(entries.size()))
        return;
    QByteArray e(EntrySize, '\0');
    toDeviceText(conv, name, e.data(), EntrySize);
    entries[int(index)] = e;
}

void DevPositions::read(const QByteArray& image)
{
    const QByteArray r = le::slice(image, imageOffset, EntryCount * EntrySize);
    // Resizing first gives each entry room for 16 bytes even if a caller shortened or grew it.
    // Entries a caller removed from the list are not read back.
    for (int i = 0; i < entries.size() && i < EntryCount; ++i) {
        entries[i].resize(EntrySize);
        blockio::readRaw(r, i * EntrySize, entries[i].data(), EntrySize);
    }
}

void DevPositions::write(QByteArray& image)
{
    for (int i = 0; i < EntryCount; ++i) {
        // An entry missing from the list is written as 16 zero bytes.
        QByteArray e = i < entries.size() ? entries.at(i) : QByteArray();
        // Callers may have replaced an entry; the field stays exactly 16 bytes.
        e = e.leftJustified(EntrySize, '\0', true);
        // A 3-byte entry goes out padded with 13 zero bytes, and a 20-byte entry loses its last 4.
        blockio::writeRaw(image, imageOffset + i * EntrySize, e.constData(), EntrySize);
    }
}
