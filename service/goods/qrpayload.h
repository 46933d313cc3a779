#pragma once

#include "model/agenttypes.h"

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QString>
#include <QStringList>
#include <qrcodegen.hpp>

class BomAgent;
class BomClient;

// The QR codes of the agents and clients directories. A code's text is "^~>", the payload
// version and, in Base64, a container: u16 tag, u16 length and a list of fields, each a u16
// tag, a u16 length and the bytes (all little-endian). Texts go into the fields in
// Windows-1251, the code page of the directory files and of the registers that scan them.

// The name of agent type 0 to 6 (agentTypeNames() of agenttypes.h); other stored values
// have no name.
QString agentTypeName(qint64 type);

// Appends one text field; an empty text adds nothing. A text longer than a field can carry
// (65535 bytes) adds nothing either and marks the stream WriteFailed.
void writeQrField(QDataStream& out, qint16 tag, const QString& text);

// The text of a code: prefix, version, the container around the fields in Base64.
QByteArray qrText(const QByteArray& fields, qint16 containerTag, char version);

// The symbol of that text: one byte-mode segment, the smallest version that holds it at
// error-correction level MEDIUM, the level raised while the version stays. Throws
// qrcodegen::data_too_long when no symbol holds it (or the fields exceed a container).
qrcodegen::QrCode makeQrCode(const QByteArray& fields, qint16 containerTag, char version);

// The modules of a symbol, one pixel each, black on white, without a quiet zone.
QImage qrImage(const qrcodegen::QrCode& code);

// The field lists of the records, in the order a register reads them; an agent carries the
// fields its type uses. fit, when given, turns false when a text was too long for a field
// (the list is then empty).
QByteArray agentQrFields(const BomAgent& agent, bool* fit = nullptr);
QByteArray clientQrFields(const BomClient& client, bool* fit = nullptr);

// A record as the QR sheet shows it: its code's fields and the text lines beside the code.
struct QrSheetEntry {
    QString name; // the record's name, for messages
    QByteArray fields;
    qint16 containerTag = 0;
    bool fieldsFit = true; // false: a field was too long to be written
    bool hasTypeLine = false;
    QString typeLine;  // the agents' "Вид агента: ..." line
    QStringList lines; // label and text of every non-empty field
};

QrSheetEntry agentQrEntry(const BomAgent& agent);
QrSheetEntry clientQrEntry(const BomClient& client);

// The payload version the pages print.
constexpr char QrPayloadVersion = '1';
