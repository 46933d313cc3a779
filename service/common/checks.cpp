/*
 * Checks text and codes: well-formed UTF-8, GS1 barcode check digits, and a registration number
 * whose number after its tenth character must equal a 16-bit CRC over its first ten characters,
 * the INN and the serial.
 */
#include "checks.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

int utf8SequenceLength(const uchar* p, const uchar* end)
{
    if (p >= end)
        return 0;
    const uchar lead = *p;
    if (lead < 0x80)
        return 1;
    int more;
    quint32 value;
    quint32 smallest;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // The sequence needs more+1 bytes before end; a truncated one counts as malformed.
    if (end - p <= more)
        return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, values above U+10FFFF and surrogates are refused: C0 80 decodes to 0, below
    // the 0x80 minimum, and gives 0.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return more + 1;
}

bool isValidUtf8(const char* text)
{
    // A null pointer counts as valid, and the scan stops at the first NUL byte.
    if (!text)
        return true;
    const auto* p = reinterpret_cast<const uchar*>(text);
    const uchar* const end = p + std::strlen(text);
    while (p < end) {
        const int length = utf8SequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

bool isValidBarcode(const char* code, bool allowEmpty)
{
    const size_t length = code ? std::strlen(code) : 0;
    if (length == 0)
        return allowEmpty;
    if (length != 8 && length != 12 && length != 13 && length != 14)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (code[i] < '0' || code[i] > '9')
            return false;
    }
    // The digit next to the check digit weighs 3, the one before it 1, and so on.
    int sum = 0;
    for (size_t i = 0; i + 1 < length; ++i) {
        const int weight = ((length - 1 - i) % 2 == 1) ? 3 : 1;
        sum += (code[i] - '0') * weight;
    }
    // Example: 12345670 weighs 1,2,3,4,5,6,7 as 3,1,3,1,3,1,3, which sums to 60, so the check is
    // (10-0)%10 = 0 and matches the last digit; the outer % 10 turns 10 into 0.
    const int check = (10 - sum % 10) % 10;
    return check == code[length - 1] - '0';
}

bool isValidBarcode(const QString& code, bool allowEmpty)
{
    // A barcode is ASCII digits only: anything else fails before it is converted.
    char digits[15] = {};
    // digits starts zeroed and at most 14 characters are copied, so it always ends in NUL; a text
    // of 15 or more characters is refused here.
    if (code.size() >= int(sizeof digits))
        return false;
    for (int i = 0; i < code.size(); ++i) {
        const ushort c = code.at(i).unicode();
        if (c == 0 || c > 0x7F)
            return false;
        digits[i] = char(c);
    }
    return isValidBarcode(digits, allowEmpty);
}

bool isValidRegNumber(const char* regNumber, const char* serial, const char* inn)
{
    if (!regNumber || std::strlen(regNumber) != 16)
        return false;
    const QByteArray innText = inn ? QByteArray(inn) : QByteArray();
    const QByteArray serialText = serial ? QByteArray(serial) : QByteArray();
    if (innText.size() > 12 || serialText.size() > 20)
        return false;

    // The checked text is 42 bytes: the first 10 characters, then the INN left-padded with zeros
    // to 12 and the serial left-padded to 20; an INN of 10 characters gets two leading zeros.
    QByteArray text(regNumber, 10);
    text += QByteArray(12 - innText.size(), '0') + innText;
    text += QByteArray(20 - serialText.size(), '0') + serialText;
    const quint16 crc = crc16Ccitt(reinterpret_cast<const uchar*>(text.constData()), quint64(text.size()));

    // As a C reader of numbers would: leading blanks and a sign, then digits up to the
    // first other character.
    const long number = std::strtol(regNumber + 10, nullptr, 10);
    return number == long(crc);
}
