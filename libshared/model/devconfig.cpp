#include "devconfig.h"

#include "blockio.h"
#include "devicedefaults.h"
#include "le.h"

#include <cstring>

using blockio::readRaw;

const DevConfig::Layout DevConfig54::layout = {Head::V54, false, Tail::Machine93};
const DevConfig::Layout DevConfig56::layout = {Head::V56, true, Tail::Machine93};
const DevConfig::Layout DevConfig56Kz::layout = {Head::V56, false, Tail::CodeB93};
const DevConfig::Layout DevConfig60::layout = {Head::V60, true, Tail::Machine93};
const DevConfig::Layout DevConfig60Kz::layout = {Head::V60, false, Tail::CodeB93};
const DevConfig::Layout DevConfig61::layout = {Head::V60, true, Tail::Machine128};
const DevConfig::Layout DevConfig61Kz::layout = {Head::V60, false, Tail::CodeB128};
const DevConfig::Layout DevConfig65::layout = {Head::V65, true, Tail::Machine128};

DevConfig::DevConfig(BomTextConv* textConv) : conv(textConv)
{
    // Both code fields start as the device users' default password.
    const QByteArray code = DeviceDefaults::userPassword();
    std::memcpy(codeA, code.constData(), size_t(qMin<int>(code.size(), sizeof codeA)));
    std::memcpy(codeB, code.constData(), size_t(qMin<int>(code.size(), sizeof codeB)));
}

int DevConfig::blockLength(const Layout& layout)
{
    switch (layout.tail) {
    case Tail::Machine93:
        return 93 + 21;
    case Tail::CodeB93:
        return 93 + 7;
    case Tail::Machine128:
        return 128 + 21;
    case Tail::CodeB128:
        return 128 + 7;
    }
    return 0;
}

void DevConfig::readLayout(const QByteArray& b, const Layout& l)
{
    headerWord = qint32(blockio::u32(b, 0));
    optionA = le::u8(b, 4);
    optionB = le::u8(b, 5);
    optionC = le::u8(b, 6);
    optionD = le::u8(b, 7);
    if (l.head != Head::V54) {
        readRaw(b, 8, countryCode, sizeof countryCode);
        markingFlags = le::u8(b, 14);
        optionE = le::u8(b, 15);
    }
    if (l.head == Head::V60 || l.head == Head::V65)
        wordA = blockio::u16(b, 10);
    if (l.head == Head::V65)
        measuredUnit = le::u8(b, 13);

    valueA = qint32(blockio::u32(b, 16));
    valueB = qint32(blockio::u32(b, 20));
    valueC = qint32(blockio::u32(b, 24));
    valueD = qint32(blockio::u32(b, 28));
    defaultDepartment = le::u8(b, 32);
    departmentCount = le::u8(b, 33);
    const quint8 packed = le::u8(b, 34);
    if (l.packedCodeSize) {
        codeSize = packed & 0x0F;
        bufferedInput = packed >> 4;
    } else {
        codeSize = packed;
    }
    weightPrefix = le::u8(b, 35);
    printDensity = le::u8(b, 36);
    printerFlags = le::u8(b, 37);
    keyboardSensitivity = le::u8(b, 38);
    keySound = le::u8(b, 39);
    displayTimer = le::u8(b, 40);
    displayMode = le::u8(b, 41);
    printMask = blockio::u16(b, 42);
    maxPrice = blockio::i64(b, 44);
    maxDeposit = blockio::i64(b, 60);
    maxQuantity = blockio::i64(b, 68);
    tradeFlags = qint32(blockio::u32(b, 76));
    defaultCashier = le::u8(b, 80);
    wordB = qint16(blockio::u16(b, 82));
    paymentKinds = le::u8(b, 84);
    tradeModes = le::u8(b, 85);
    readRaw(b, 86, codeA, sizeof codeA);

    int tail = 93;
    if (l.tail == Tail::Machine128 || l.tail == Tail::CodeB128) {
        valueE = qint32(blockio::u32(b, 93));
        wordC = blockio::u16(b, 97);
        wordD = blockio::u16(b, 99);
        tail = 128;
    }
    if (l.tail == Tail::Machine93 || l.tail == Tail::Machine128)
        readRaw(b, tail, machineNumber, sizeof machineNumber);
    else
        readRaw(b, tail, codeB, sizeof codeB);
}

void DevConfig::writeLayout(QByteArray& b, const Layout& l) const
{
    using blockio::put;
    // The block is written whole from offset 0; reserved runs become zero.
    blockio::writeZero(b, 0, blockLength(l));
    put(b, 0, quint32(headerWord), 4);
    put(b, 4, optionA, 1);
    put(b, 5, optionB, 1);
    put(b, 6, optionC, 1);
    put(b, 7, optionD, 1);
    if (l.head != Head::V54) {
        blockio::writeRaw(b, 8, countryCode, sizeof countryCode);
        put(b, 14, markingFlags, 1);
        put(b, 15, optionE, 1);
    }
    if (l.head == Head::V60 || l.head == Head::V65)
        put(b, 10, wordA, 2);
    if (l.head == Head::V65)
        put(b, 13, measuredUnit, 1);

    put(b, 16, quint32(valueA), 4);
    put(b, 20, quint32(valueB), 4);
    put(b, 24, quint32(valueC), 4);
    put(b, 28, quint32(valueD), 4);
    put(b, 32, defaultDepartment, 1);
    put(b, 33, departmentCount, 1);
    put(b, 34, l.packedCodeSize ? quint8((codeSize & 0x0F) | (bufferedInput << 4)) : codeSize, 1);
    put(b, 35, weightPrefix, 1);
    put(b, 36, printDensity, 1);
    put(b, 37, printerFlags, 1);
    put(b, 38, keyboardSensitivity, 1);
    put(b, 39, keySound, 1);
    put(b, 40, displayTimer, 1);
    put(b, 41, displayMode, 1);
    put(b, 42, printMask, 2);
    put(b, 44, quint64(maxPrice), 8);
    put(b, 60, quint64(maxDeposit), 8);
    put(b, 68, quint64(maxQuantity), 8);
    put(b, 76, quint32(tradeFlags), 4);
    put(b, 80, defaultCashier, 1);
    put(b, 82, quint16(wordB), 2);
    put(b, 84, paymentKinds, 1);
    put(b, 85, tradeModes, 1);
    blockio::writeRaw(b, 86, codeA, sizeof codeA);

    int tail = 93;
    if (l.tail == Tail::Machine128 || l.tail == Tail::CodeB128) {
        put(b, 93, quint32(valueE), 4);
        put(b, 97, wordC, 2);
        put(b, 99, wordD, 2);
        tail = 128;
    }
    if (l.tail == Tail::Machine93 || l.tail == Tail::Machine128)
        blockio::writeRaw(b, tail, machineNumber, sizeof machineNumber);
    else
        blockio::writeRaw(b, tail, codeB, sizeof codeB);
}
