#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The device's single-byte code page: Windows-1251 below 0x80 and from 0xC0, and a 64-entry
// table of the firmware's own for the codes 0x80 to 0xBF (the Kazakh firmware puts its
// extra letters there).
class BomTextConv
{
public:
    BomTextConv(const BomTextConv&) = default;
    BomTextConv& operator=(const BomTextConv&) = default;
    virtual ~BomTextConv() = default;

    // One byte per UTF-16 code unit; a character without a code becomes "?".
    virtual QByteArray fromUnicode(const QString& text) const;
    // Reads up to the first NUL; one character per byte.
    virtual QString toUnicode(const char* text) const;

    // Character k is the Unicode character of the device code 0x80 + k.
    QString table;

protected:
    explicit BomTextConv(const QString& highTable) : table(highTable) {}
};

class BomTextConvRu : public BomTextConv
{
public:
    BomTextConvRu();
};

class BomTextConvKz : public BomTextConv
{
public:
    BomTextConvKz();
};

// Decodes one fixed-size device text field: up to its first NUL or its full size. Without a
// converter the field is taken as plain Windows-1251.
QString fromDeviceText(const BomTextConv* conv, const char* data, int size);
// Encodes a text into a fixed-size device field: cut to the field, NUL-padded; a text that
// fills the field leaves no terminator. The whole field is always overwritten.
void toDeviceText(const BomTextConv* conv, const QString& text, char* dst, int size);

// The converter copy that every data block and record owns: copying the holder copies the
// converter, so blocks and records stay independent values.
class OwnedTextConv
{
public:
    OwnedTextConv() = default;
    explicit OwnedTextConv(const BomTextConv* conv) : ptr(conv ? new BomTextConv(*conv) : nullptr) {}
    OwnedTextConv(const OwnedTextConv& other) : OwnedTextConv(other.get()) {}
    OwnedTextConv& operator=(const OwnedTextConv& other)
    {
        if (this != &other)
            ptr.reset(other.ptr ? new BomTextConv(*other.ptr) : nullptr);
        return *this;
    }

    BomTextConv* get() const { return ptr.get(); }
    operator BomTextConv*() const { return ptr.get(); }
    BomTextConv* operator->() const { return ptr.get(); }

private:
    std::unique_ptr<BomTextConv> ptr;
};
