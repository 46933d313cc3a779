#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The system's version and the names under which the programs keep settings and files.
class AppIdentity
{
public:
    static QString versionText();
    // The four numbers of the version text: 3, 9, 58, 365.
    static void versionNumbers(int out[4]);
    // u32 client version of every request: first << 24 | second << 16 | third.
    static quint32 clientVersion();

    static QString organizationName();
    static QString serviceAppName();
    static QString importAppName();

    // ProgramData, the organisation name and appName joined with "/". The folder is not
    // created here. Where ProgramData is not set (it is a Windows variable), the per-user
    // generic data location stands in for it.
    static QString dataDir(const QString& appName);
};

// Packed device dates: bits 0-4 day, 5-8 month, 9-14 year - 2000.
QDate unpackDate(quint16 packed);
// Packed date-time: the packed date in the high half, minute and hour in the low half;
// local time, second 0.
QDateTime unpackDateTime(quint32 packed);

// Word-fed CRC-32 (polynomial 0x04C11DB7, MSB first, no reflection, no final complement)
// over little-endian 32-bit words, as the device computes it over firmware images and
// shift records; a trailing 1-3 bytes form one more word with the bytes in its high end.
// Callers start with 0xFFFFFFFF.
quint32 crc32Words(quint32 crc, const void* data, quint32 length);
