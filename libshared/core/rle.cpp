/*
 * Packs and unpacks the device's run-length form. The encoder splits the input into runs of equal
 * bytes, written as repeat chunks, and groups of single bytes, written as literal chunks. The
 * decoder expands either kind.
 */
#include "rle.h"

namespace {
constexpr int kMaxRepeat = 127;
constexpr int kMaxLiteral = 128;

void putRepeat(QByteArray& out, uchar value, int count)
{
    while (count > 0) {
        const int n = qMin(count, kMaxRepeat);
        out.append(char(n));
        out.append(char(value));
        count -= n;
    }
}

void putLiteral(QByteArray& out, const uchar* data, int count)
{
    while (count > 0) {
        const int n = qMin(count, kMaxLiteral);
        // A literal of n bytes has control 256 - n, which is 0x80 for the longest literal of 128.
        out.append(char(256 - n));
        out.append(reinterpret_cast<const char*>(data), n);
        data += n;
        count -= n;
    }
}
} // namespace

QByteArray rleEncode(const uchar* data, int length)
{
    QByteArray out;
    if (!data || length < 1)
        return out;
    int literalStart = -1; // start of the pending group of single bytes
    auto flushLiteral = [&](int end) {
        if (literalStart < 0)
            return;
        const int count = end - literalStart;
        // A lone single byte costs two bytes either way, so it goes out as a repeat of one.
        if (count == 1)
            putRepeat(out, data[literalStart], 1);
        else
            putLiteral(out, data + literalStart, count);
        literalStart = -1;
    };
    int i = 0;
    while (i < length) {
        int run = 1;
        while (i + run < length && data[i + run] == data[i])
            ++run;
        // Example: the values x x x y z give the repeat chunk 3, x and then the literal 254, y, z.
        if (run >= 2) {
            flushLiteral(i);
            putRepeat(out, data[i], run);
        } else if (literalStart < 0) {
            literalStart = i;
        }
        i += run;
    }
    flushLiteral(length);
    return out;
}

QByteArray rleDecode(const QByteArray& packed)
{
    QByteArray out;
    const int size = packed.size();
    int pos = 0;
    while (pos < size) {
        const int control = quint8(packed[pos]);
        if (control < 0x80) {
            // Control 0, or a repeat whose value byte is missing, still advances two bytes and
            // yields nothing.
            if (pos + 1 < size && control > 0)
                out.append(control, packed[pos + 1]);
            pos += 2;
        } else {
            const int count = 256 - control;
            const int available = qMin(count, size - pos - 1);
            out.append(packed.constData() + pos + 1, available);
            pos += 1 + count;
        }
    }
    return out;
}
