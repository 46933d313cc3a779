#pragma once

#include "json.h"
#include "tlvdictionary.h"

#include <QByteArray>

#include <string>

class QTextCodec;

// Reads request fields out of a JSON object by tag name and writes them as TLV items with
// the dictionary's width.
class TLVFieldCodec
{
public:
    explicit TLVFieldCodec(const TLVDictionary* dictionary = nullptr) : dict(dictionary) {}

    bool contains(const Json& json, quint16 tag) const;
    // The key's text; empty when absent or not a text.
    std::string string(const Json& json, quint16 tag) const;
    // The key's number (fractions cut toward zero, out-of-range values clamped) or boolean
    // as 0 or 1; the default for anything else.
    template <typename T>
    T value(const Json& json, quint16 tag, T defaultValue) const;

    // Appends a non-empty text for a type-0 tag, re-encoded by the codec when one is given.
    // False when nothing was written, also when the text does not fit the length field.
    bool writeText(const std::string& text, quint16 tag, QByteArray& out, QTextCodec* codec = nullptr) const;
    // Appends the value in the tag type's width: narrower keeps the low-order bytes, wider
    // zero-extends unsigned and sign-extends signed values. Type-0 tags write nothing.
    template <typename T>
    bool writeValue(const T& value, quint16 tag, QByteArray& out) const;

    const TLVDictionary* dictionary() const { return dict; }

private:
    std::string keyOf(quint16 tag) const;
    bool writeInteger(quint64 bits, quint16 tag, QByteArray& out) const;

    const TLVDictionary* dict = nullptr;
};
