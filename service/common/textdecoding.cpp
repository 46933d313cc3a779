/*
 * Decides the encoding of a whole text file and returns it as UTF-8, or a refusal naming a line.
 * decodeTextFile hands files marked as UTF-16 or UTF-32 to decodeMarked. Unmarked and UTF-8-marked
 * files get one byte scan that finds the first NUL, the first line that is not valid UTF-8, and
 * whether any line is valid UTF-8 with a multi-byte sequence. blankControlCharacters works later
 * on the decoded UTF-8 in place.
 */
#include "textdecoding.h"

#include "checks.h"
#include "core/codepages.h"

#include <QTextCodec>

namespace {

// Only its length is used, to skip the mark of a UTF-8-marked file.
const QByteArray Utf8Mark("\xEF\xBB\xBF");

QString refusal(int line, const char* text)
{
    return QString::fromUtf8("Строка %1: ").arg(line) + QString::fromUtf8(text);
}

DecodedText refused(int line, const QString& error)
{
    DecodedText out;
    out.line = line;
    out.error = error;
    return out;
}

DecodedText nulByte(int line)
{
    return refused(line, refusal(line, "нулевой символ; файл не текстовый или повреждён."));
}

// A file marked as UTF-16 or UTF-32: decoded by its codec, which must take it whole.
DecodedText decodeMarked(QTextCodec* codec, const QByteArray& raw)
{
    QTextCodec::ConverterState state;
    QString text = codec->toUnicode(raw.constData(), raw.size(), &state);
    // The byte-order mark decodes as U+FEFF at the front and is dropped from the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const int nul = text.indexOf(QChar(0));
    // The codec passes a lone surrogate through, and keeps a character cut short at the end
    // in its state, without counting either as invalid.
    int bad = state.invalidChars > 0 ? qMax(0, text.indexOf(QChar(QChar::ReplacementCharacter))) : -1;
    for (int i = 0; bad < 0 && i < text.size(); ++i) {
        const QChar c = text.at(i);
        // For a valid surrogate pair, the ++i inside the condition moves past the low half. The
        // next step therefore never sees it as a lone low surrogate.
        if (c.isLowSurrogate() || (c.isHighSurrogate() && (i + 1 == text.size() || !text.at(++i).isLowSurrogate())))
            bad = i;
    }
    if (bad < 0 && state.remainingChars > 0)
        bad = text.size();
    if (nul >= 0 && (bad < 0 || nul < bad))
        return nulByte(text.leftRef(nul).count(QLatin1Char('\n')) + 1);
    if (bad >= 0) {
        const int line = text.leftRef(bad).count(QLatin1Char('\n')) + 1;
        return refused(line, refusal(line, "текст не в кодировке %1, которую называет метка в начале файла.")
                                 .arg(QString::fromLatin1(codec->name())));
    }
    DecodedText out;
    out.utf8 = text.toUtf8();
    return out;
}

} // namespace

DecodedText decodeTextFile(const QByteArray& raw)
{
    QTextCodec* const marked = QTextCodec::codecForUtfText(raw, nullptr);
    // A UTF-8 mark does not go to a codec; it takes the byte scan below with the mark skipped.
    if (marked && marked->mibEnum() != 106) // 106: UTF-8
        return decodeMarked(marked, raw);
    const bool utf8Mark = marked != nullptr;
    const int start = utf8Mark ? Utf8Mark.size() : 0;

    // One pass: the first NUL byte, the first line that is not UTF-8, and whether some line
    // is UTF-8 with a multi-byte sequence in it.
    const auto* const begin = reinterpret_cast<const uchar*>(raw.constData());
    const uchar* const end = begin + raw.size();
    int line = 1;
    // 0 means no broken line yet; real line numbers start at 1.
    int firstBroken = 0;
    bool utf8Line = false;
    bool lineMultiByte = false;
    bool lineBroken = false;
    for (const uchar* p = begin + start; p < end; ++p) {
        const uchar c = *p;
        if (c == '\n') {
            if (lineBroken && firstBroken == 0)
                firstBroken = line;
            utf8Line = utf8Line || (lineMultiByte && !lineBroken);
            lineMultiByte = lineBroken = false;
            ++line;
        } else if (c == 0) {
            // The NUL test runs on every byte, even in a line already broken. So a NUL on any line
            // refuses the file, even when an earlier line broke UTF-8.
            return nulByte(line);
        } else if (c >= 0x80 && !lineBroken) {
            const int length = utf8SequenceLength(p, end);
            if (length == 0) {
                lineBroken = true;
            } else {
                lineMultiByte = true;
                // This skips the continuation bytes of the sequence just checked. The loop's ++p
                // then moves to the byte after it.
                p += length - 1;
            }
        }
    }
    // A last line with no closing line feed is settled here, the same way as at a line feed.
    if (lineBroken && firstBroken == 0)
        firstBroken = line;
    utf8Line = utf8Line || (lineMultiByte && !lineBroken);

    DecodedText out;
    if (firstBroken == 0) {
        // The bytes are valid UTF-8 throughout and are returned as they are, without the mark.
        out.utf8 = start > 0 ? raw.mid(start) : raw;
        return out;
    }
    if (utf8Mark || utf8Line) {
        return refused(
            firstBroken,
            refusal(firstBroken, utf8Mark ? "текст не в кодировке UTF-8, хотя файл начинается с метки UTF-8. "
                                            "Сохраните файл целиком в одной кодировке (UTF-8 или Windows-1251)."
                                          : "текст не в кодировке UTF-8, хотя другие строки файла в UTF-8. "
                                            "Сохраните файл целиком в одной кодировке (UTF-8 или Windows-1251)."));
    }
    // This is reached only without a mark and with no valid multi-byte line, so start is 0 and the
    // whole array is decoded.
    out.utf8 = codepages::windows1251()->toUnicode(raw).toUtf8();
    return out;
}

int blankControlCharacters(QByteArray& utf8)
{
    int lineFeeds = 0;
    char* const data = utf8.data();
    // utf8.data() gives a writable buffer, so the array is changed in place.
    for (int i = 0, size = utf8.size(); i < size; ++i) {
        const auto c = uchar(data[i]);
        // The blank itself also meets c <= ' '; rewriting it changes nothing.
        if (c == '\n')
            ++lineFeeds;
        else if (c <= ' ')
            data[i] = ' ';
    }
    return lineFeeds;
}
