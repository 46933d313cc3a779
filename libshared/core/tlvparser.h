#pragma once

#include "json.h"
#include "tlvdictionary.h"

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <string>
#include <vector>

class QTextCodec;

// Splits a TLV body into items and turns chosen items into JSON fields named by a
// dictionary. Values stay in the kept body and are cut out on demand.
class TLVParser
{
public:
    explicit TLVParser(const TLVDictionary* dictionary = nullptr) : dict(dictionary) {}

    // Keeps the body and records every whole item; a header or value running past the end
    // ends the walk, the items before it count.
    void parse(const QByteArray& body);

    bool contains(quint16 tag) const;
    // The value of the tag's last item; empty when absent.
    QByteArray value(quint16 tag) const;
    // Every value of the tag, the last item first.
    QList<QByteArray> values(quint16 tag) const;
    // The first min(length, 4) bytes of the last item, little-endian; the default when absent.
    quint32 toUInt(quint16 tag, quint32 defaultValue) const;
    // The first min(length, 8) bytes of the last item, little-endian; the default when absent.
    quint64 toUInt64(quint16 tag, quint64 defaultValue) const;

    // json[name] from the tag's last item, by the dictionary's type: texts decoded by the
    // codec (or taken as UTF-8 bytes), integers as unsigned numbers. False, json untouched,
    // when there is no dictionary, no name, no such item or an unknown type.
    bool setJsonField(Json& json, quint16 tag, QTextCodec* codec = nullptr) const;

    // json[name] = value for a value the caller supplies.
    template <typename T>
    bool setJsonValue(Json& json, quint16 tag, const T& value) const
    {
        const QString name = nameOf(tag);
        if (name.isEmpty())
            return false;
        if (!json.is_object())
            json = Json::object();
        json[name.toStdString()] = value;
        return true;
    }

    const TLVDictionary* dictionary() const { return dict; }
    const QByteArray& body() const { return data; }
    // Number of recorded items.
    int count() const { return int(index.size()); }

private:
    struct Item {
        quint16 tag;
        quint16 length;
        int offset;
    };

    QString nameOf(quint16 tag) const;
    // The last item of the tag, or null.
    const Item* last(quint16 tag) const;

    QByteArray data;
    // Items in body order. Bodies hold tens to a few hundred items and are read a handful
    // of tags at a time, so a scan beats building a map on every reply.
    std::vector<Item> index;
    const TLVDictionary* dict = nullptr;
};

// The JSON integer value of j converted to T: integers as they are (clamped to T),
// floating numbers cut toward zero and clamped, booleans 0/1. False for other types.
template <typename T>
bool jsonToInteger(const Json& j, T& out);

// Reply decoders shared by the queries and the integration library. Each gives the listed
// fields of a reply body under the main dictionary's names and types, for the tags present;
// a JSON null when none is.
Json replyFieldsToJson(const QByteArray& body, std::initializer_list<quint16> tags);
// Device information (command 1): version, build, flags, flash_bank, flash_size,
// goods_count, active_goods, page_size, boot_version, serial.
Json deviceInfoToJson(const QByteArray& body);
// Device state (command 6): dev_context, agents, fd_mode, fd_ext_mode, taxcode, fd_serial,
// regnum, date_time; texts byte for byte.
Json deviceStateToJson(const QByteArray& body);
// Fiscal-drive state (command 104).
Json fdStateToJson(const QByteArray& body);
