/*
 * Holds the general settings as public fields with device defaults. The eight macro-made
 * subclasses differ only in the Layout constant they pass to the shared readLayout and
 * writeLayout. read fills only the fields its layout carries and leaves the rest unchanged, while
 * write overwrites the layout's whole span of the image. Copying is deleted, and conv holds a
 * converter copy of its own.
 */
#pragma once

#include "bomtextconv.h"

#include <QByteArray>
#include <QtGlobal>

// General settings: the first region of the configuration image, from offset 0. The eight
// firmware variants share these fields and differ in which of them they carry and where.
class DevConfig
{
public:
    // The converter is copied into conv, so the caller keeps ownership of the pointer it passes; a
    // null pointer gives no converter.
    explicit DevConfig(BomTextConv* conv);
    virtual ~DevConfig() = default;
    DevConfig(const DevConfig&) = delete;
    DevConfig& operator=(const DevConfig&) = delete;

    virtual void read(const QByteArray& image) = 0;
    virtual void write(QByteArray& image) = 0;

    // These defaults stay in effect for any field a layout leaves out; for example, a V54 read
    // leaves countryCode at RU.
    qint32 headerWord = 0x1234;
    qint32 valueA = 0, valueB = 0, valueC = 0, valueD = 0;
    quint8 measuredUnit = 41;
    quint8 defaultDepartment = 1;
    quint8 departmentCount = 1;
    quint8 codeSize = 5;
    quint8 weightPrefix = 21;
    quint8 bufferedInput = 0;
    quint8 printDensity = 2;
    quint8 printerFlags = 0;
    quint8 keyboardSensitivity = 4;
    quint8 keySound = 1;
    quint8 displayTimer = 5;
    quint8 displayMode = 3;
    quint16 printMask = 14;
    qint64 maxPrice = 500000000;
    qint64 maxDeposit = 500000000;
    qint64 maxQuantity = 10000000;
    qint32 tradeFlags = 1;
    qint16 wordB = 0;
    quint8 defaultCashier = 15;
    quint8 paymentKinds = 1;
    quint8 tradeModes = 0x11;
    quint8 optionA = 0, optionC = 0, optionB = 0, optionD = 0;
    quint8 optionE = 0;
    quint8 markingFlags = 0;
    quint16 wordA = 8080;
    quint16 wordC = 5531;
    quint16 wordD = 0;
    qint32 valueE = 0;
    // These array sizes match the tail lengths in blockLength: 21 bytes for machineNumber and 7
    // for codeB.
    char countryCode[2] = {'R', 'U'};
    char codeA[7] = {};
    char machineNumber[21] = {};
    char codeB[7] = {};
    OwnedTextConv conv;

    // What a variant carries.
    enum class Head { V54, V56, V60, V65 };
    enum class Tail { Machine93, CodeB93, Machine128, CodeB128 };
    struct Layout {
        Head head;
        bool packedCodeSize; // offset 34: low nibble code size, high nibble buffered input
        Tail tail;
    };

    // Bytes the variant occupies from offset 0.
    static int blockLength(const Layout& layout);

protected:
    void readLayout(const QByteArray& image, const Layout& layout);
    void writeLayout(QByteArray& image, const Layout& layout) const;
};

// Each generated class inherits the converter constructor and binds read and write to its own
// static layout.
#define VELMORA_DEVCONFIG_CLASS(Name)                                                                                  \
    class Name : public DevConfig                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        using DevConfig::DevConfig;                                                                                    \
        static const Layout layout;                                                                                    \
        void read(const QByteArray& image) override { readLayout(image, layout); }                                     \
        void write(QByteArray& image) override { writeLayout(image, layout); }                                         \
    };

VELMORA_DEVCONFIG_CLASS(DevConfig54)
VELMORA_DEVCONFIG_CLASS(DevConfig56)
VELMORA_DEVCONFIG_CLASS(DevConfig56Kz)
VELMORA_DEVCONFIG_CLASS(DevConfig60)
VELMORA_DEVCONFIG_CLASS(DevConfig60Kz)
VELMORA_DEVCONFIG_CLASS(DevConfig61)
VELMORA_DEVCONFIG_CLASS(DevConfig61Kz)
VELMORA_DEVCONFIG_CLASS(DevConfig65)

#undef VELMORA_DEVCONFIG_CLASS
