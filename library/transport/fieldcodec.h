#pragma once

#include "core/json.h"
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"

#include <QByteArray>

#include <string>

class QTextCodec;

namespace velmora::lib {

// The library's request side of the tag vocabulary: the shared TLVFieldCodec plus the
// writers that take a field straight from the caller's JSON. A field is written only when
// its JSON type fits the tag (a string for a text tag, a number or boolean for a numeric
// one); what does not fit is simply not written, so the commands can name it in their
// rejection lists. Items are appended to the caller's body through tlv::append.
class FieldCodec : public TLVFieldCodec
{
public:
    // On the main dictionary.
    FieldCodec();
    explicit FieldCodec(const TLVDictionary* dictionary) : TLVFieldCodec(dictionary) {}

    // The field's text (re-encoded by codec when given); empty when the field is absent
    // or not a string.
    QByteArray text(const Json& request, quint16 tag, QTextCodec* codec) const;
    // Writes the request's field as a TLV in the tag's type: texts as their bytes (through
    // codec when given), numbers in the tag's width (fractions cut toward zero, negative
    // values in two's complement, booleans 1 or 0). False when nothing was written: no such
    // key, a value of the wrong kind, or a text too long for the length field.
    bool write(const Json& request, quint16 tag, QByteArray& out, QTextCodec* codec = nullptr) const;
    // Writes non-empty raw bytes for a text tag; false when empty or too long.
    bool writeBytes(const QByteArray& bytes, quint16 tag, QByteArray& out) const;
    // The dictionary name of a tag: JSON key and rejection list entry.
    std::string name(quint16 tag) const;

    // The 64 bits a JSON number or boolean stands for on the wire; false for other types.
    static bool numberBits(const Json& value, quint64& bits);
};

} // namespace velmora::lib
