/*
 * Copies the OFD block between a device image and DevOfdInfo's fixed text arrays and 16-bit words.
 * readKind takes the 1024-byte slice at Offset and fills each field from a fixed position in it,
 * and writeKind puts the same fields back at Offset plus those positions. The Kind passed by each
 * subclass decides which parts exist: only V64 has the marking-service fields, and V56Kz has no
 * site texts.
 */
#include "devofdinfo.h"

#include "blockio.h"

QString DevOfdInfo::defaultTaxSite()
{
    return QStringLiteral("www.nalog.gov.ru");
}

DevOfdInfo64Ru::DevOfdInfo64Ru(BomTextConv* conv) : DevOfdInfo64(conv)
{
    // The base constructor has already set conv, so the default site is encoded with this object's
    // converter; a later read replaces it.
    toDeviceText(this->conv, defaultTaxSite(), taxSite, sizeof taxSite);
}

void DevOfdInfo::readKind(const QByteArray& image, Kind kind)
{
    const QByteArray r = le::slice(image, Offset, RegionSize);
    blockio::readRaw(r, 0, ofdHost, sizeof ofdHost);
    blockio::readRaw(r, 65, ofdInn, sizeof ofdInn);
    ofdPort = blockio::u16(r, 78);
    ofdTimer = blockio::u16(r, 80);
    fnTimer = blockio::u16(r, 82);
    if (kind == Kind::V64) {
        ofdWord = blockio::u16(r, 84);
        oismPort = blockio::u16(r, 86);
        oismTimer = blockio::u16(r, 88);
        blockio::readRaw(r, 90, oismHost, sizeof oismHost);
        okpPort = blockio::u16(r, 128);
        blockio::readRaw(r, 130, okpHost, sizeof okpHost);
    }
    blockio::readRaw(r, 256, ofdName, sizeof ofdName);
    if (kind != Kind::V56Kz) {
        blockio::readRaw(r, 512, taxSite, sizeof taxSite);
        blockio::readRaw(r, 768, checkSite, sizeof checkSite);
    }
}

void DevOfdInfo::writeKind(QByteArray& b, Kind kind) const
{
    using blockio::put;
    blockio::writeRaw(b, Offset, ofdHost, sizeof ofdHost);
    blockio::writeZero(b, Offset + 64, 1);
    blockio::writeRaw(b, Offset + 65, ofdInn, sizeof ofdInn);
    // The zero bytes at 64 and 77 end ofdHost, which fills bytes 0 to 63, and ofdInn, which fills
    // 65 to 76.
    blockio::writeZero(b, Offset + 77, 1);
    put(b, Offset + 78, ofdPort, 2);
    put(b, Offset + 80, ofdTimer, 2);
    put(b, Offset + 82, fnTimer, 2);
    if (kind == Kind::V64) {
        put(b, Offset + 84, ofdWord, 2);
        put(b, Offset + 86, oismPort, 2);
        put(b, Offset + 88, oismTimer, 2);
        blockio::writeRaw(b, Offset + 90, oismHost, sizeof oismHost);
        blockio::writeZero(b, Offset + 121, 7);
        put(b, Offset + 128, okpPort, 2);
        blockio::writeRaw(b, Offset + 130, okpHost, sizeof okpHost);
    }
    blockio::writeRaw(b, Offset + 256, ofdName, sizeof ofdName);
    if (kind != Kind::V56Kz) {
        blockio::writeRaw(b, Offset + 512, taxSite, sizeof taxSite);
        blockio::writeRaw(b, Offset + 768, checkSite, sizeof checkSite);
    }
}
