#pragma once

#include "core/json.h"
#include "transport/fieldcodec.h"

#include <QByteArray>

#include <string>

class QTextCodec;

namespace velmora::lib {

// The request body of one register-emulation command while its prepare builds it: the
// TLV items, the list of refused keys and the field writers the commands
// share. Every text that goes out passes a length check first: a text the 16-bit length
// field cannot describe refuses the request under its key, so a wrapped length can never
// make the device read the rest of a caller's text as further fields.
class FremuPayload
{
public:
    // Opens the body; task_id goes first whenever there is a task number.
    explicit FremuPayload(quint32 task);
    FremuPayload(const FremuPayload&) = delete;
    FremuPayload& operator=(const FremuPayload&) = delete;

    // The device code page of names and printable texts, looked up on first use.
    QTextCodec* codepage();

    // Puts a key on the refusal list (once; the list keeps the order of the checks).
    void reject(quint16 tag);
    void reject(const std::string& name);
    bool rejected() const { return !refused.is_null(); }
    const Json& refusals() const { return refused; }
    // The keys refused only for their length, in order.
    const Json& overLong() const { return tooLong; }

    // How a text key goes out: its UTF-8 bytes as the caller wrote them, or re-encoded in
    // the device code page (names and printable texts).
    enum class Text { Utf8, Codepage };

    // Writes the request's key the way its tag wants it (a text in the form `as` gives);
    // false when nothing was written. A text too long for its length field is refused under
    // its key.
    bool write(const Json& request, quint16 tag, Text as = Text::Utf8);
    // Writes bytes under a tag; false for empty bytes. Too long: refused under refuseAs
    // (the tag's own key when empty).
    bool writeBytes(quint16 tag, const QByteArray& bytes, const std::string& refuseAs = {});
    // Writes a number in the width the dictionary gives the tag (low-order bytes kept).
    void writeNumber(quint16 tag, quint64 bits);

    // A key read as text. A present key that is no JSON string raises the JSON library's
    // type error: such a request is never framed.
    std::string text(const Json& request, quint16 tag) const;
    // The key as an integer: numbers cut toward zero and clamped, booleans 1 or 0, 0 for
    // anything else.
    qint64 integer(const Json& request, quint16 tag) const;
    // The 64 bits a numeric key stands for (negative numbers in two's complement); 0 when
    // absent or not a number or boolean.
    quint64 bits(const Json& request, quint16 tag) const;
    QByteArray toCodepage(const std::string& utf8);

    // Refuses key unless the taxpayer ID is empty or passes the Russian check.
    void checkInn(quint16 tag, const std::string& inn);

    const QByteArray& body() const { return bytes; }
    // The key of the longest text written so far, named when the whole frame overflows.
    const std::string& longestText() const { return longest; }

    const FieldCodec& fields() const { return codec; }

private:
    void noteText(const std::string& name, int size);

    QByteArray bytes;
    Json refused;
    Json tooLong;
    FieldCodec codec;
    std::string longest;
    int longestSize = -1;
};

// Taxpayer-ID check of the register-emulation requests: the Russian rule, the empty text
// allowed, digits only.
bool innAcceptable(const std::string& inn);

} // namespace velmora::lib
