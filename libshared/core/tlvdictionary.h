#pragma once

#include <QString>
#include <QtGlobal>

#include <map>
#include <string>

// A tag table: each tag's value type (0 text or bytes; 1, 2, 4, 8 unsigned little-endian
// integer of that many bytes) and its field name, the JSON key of the field.
class TLVDictionary
{
public:
    struct Entry {
        quint16 tag;
        quint16 type;
        const char* name;
    };

    struct Info {
        quint16 type = 0;
        QString name;
        std::string key; // the name as the JSON key, converted once
    };

    // Reads rows up to the one with tag 0; a later row of a tag replaces an earlier one.
    explicit TLVDictionary(const Entry* table);
    virtual ~TLVDictionary();

    // The row of the tag, or type 0 with an empty name for a tag the table does not know.
    const Info& lookup(quint16 tag) const;
    // The tag of a name, 0 when no row has it.
    quint16 tagOf(const QString& name) const;
    int size() const { return int(entries.size()); }

private:
    std::map<quint16, Info> entries;
};

extern const TLVDictionary::Entry MainTagTable[];
extern const TLVDictionary::Entry DocumentTagTable[];
extern const TLVDictionary::Entry ContextTagTable[];

// The three dictionaries, built once on first use anywhere in the process and kept until
// it ends.
struct TLVDictionaryRegistry {
    const TLVDictionary* main = nullptr;
    const TLVDictionary* document = nullptr;
    const TLVDictionary* context = nullptr;

    static const TLVDictionaryRegistry& instance();
};
