#pragma once

#include "bomtextconv.h"

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// XOR of length bytes; 0 for none.
char xorChecksum(const char* data, qint64 length);

// One 128-byte goods record of the device, also the marked-goods template of the
// configuration image. One subclass per firmware generation of the record layout.
class DevGoods
{
public:
    static constexpr int RecordSize = 128;

    DevGoods(BomTextConv* conv, int number);
    virtual ~DevGoods() = default;

    // One record from the device's position; missing bytes leave numbers 0 and raw fields as
    // they were. The stored check byte is kept, not verified.
    virtual void read(QIODevice* device) = 0;
    // One record at the device's position, with its check byte.
    virtual void write(QIODevice* device) = 0;
    // Excise amount in currency units.
    virtual double amount() const;
    // False, nothing changed, when the amount does not fit the record.
    virtual bool setAmount(double value);

    // ASCII digits of the packed barcode; empty when all seven bytes are 0.
    QByteArray barcode() const;
    // Packs up to the first 14 digits right-aligned, 0xFF before them.
    void setBarcode(const QByteArray& digits);
    // False, price unchanged, when the value is not a finite amount the record can hold.
    bool setPrice(double value);

    quint16 goodsNumber = 0;
    quint8 dept = 1;
    quint8 attribute = 1;
    quint8 attributeExt = 0;
    char code[5] = {};
    quint8 barcodeBcd[7] = {};
    char goodsName[84] = {};
    char unit[3] = {};
    qint64 price = 0;  // ten-thousandths
    qint64 excise = 0; // ten-thousandths
    quint8 checksum = 0;
    quint8 unitCode = 0; // measure-unit code, 255 for none (newest layout)
    quint16 extraWord = 0;
    qint32 excise64 = 0; // hundredths (newest layout)
    OwnedTextConv conv;

    // Offsets within the record; -1 for a field the layout does not carry.
    struct Layout {
        int number;
        int dept;
        int code;
        int barcode;
        int name;
        int unitCode;
        int price;
        int attribute;
        int attributeExt;
        int unit;
        int extraWord;
        int excise;
        int excise64;
    };

protected:
    void readRecord(QIODevice* device, const Layout& layout);
    void writeRecord(QIODevice* device, const Layout& layout);
};

class DevGoods54 : public DevGoods
{
public:
    using DevGoods::DevGoods;
    void read(QIODevice* device) override;
    void write(QIODevice* device) override;
};

class DevGoods55 : public DevGoods
{
public:
    using DevGoods::DevGoods;
    void read(QIODevice* device) override;
    void write(QIODevice* device) override;
};

class DevGoods57 : public DevGoods
{
public:
    using DevGoods::DevGoods;
    void read(QIODevice* device) override;
    void write(QIODevice* device) override;
};

class DevGoods59 : public DevGoods
{
public:
    using DevGoods::DevGoods;
    void read(QIODevice* device) override;
    void write(QIODevice* device) override;
};

class DevGoods5977 : public DevGoods
{
public:
    using DevGoods::DevGoods;
    void read(QIODevice* device) override;
    void write(QIODevice* device) override;
};

class DevGoods64 : public DevGoods
{
public:
    using DevGoods::DevGoods;
    void read(QIODevice* device) override;
    void write(QIODevice* device) override;
    double amount() const override;
    bool setAmount(double value) override;
};
