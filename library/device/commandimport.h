#pragma once

#include "transport/command.h"

#include <string>

namespace velmora::lib {

// Device commands 404 (open the transfer of a fiscal document) and 405 (next piece): one
// document from the fiscal drive's archive, composed into the library's vocabulary once
// the last piece (status 5) is in.
class CommandImport : public Command
{
public:
    // The largest document the header's 16-bit length can describe, and a bound on the
    // pieces, so a device that never ends the transfer cannot keep the call going.
    static constexpr int MaxDocumentSize = 4 + 0xFFFF;
    static constexpr int MaxPieces = 4096;

    // mode 0: texts as UTF-8; mode 1: every character of a text as a \u escape.
    CommandImport(const QString& host, quint16 port, const QString& serial, quint8 mode);

    // The composed reply of a whole collected document.
    // False when the document holds a value the reply cannot carry (an amount or quantity
    // beyond 64 bits once scaled).
    bool composeDocument();
    const QByteArray& collected() const { return document; }
    void setCollected(const QByteArray& bytes) { document = bytes; }

protected:
    int prepare() override;
    int process(bool& more) override;

private:
    int prepareBeginImport();

    int phase = 0;
    quint8 mode = 0;
    int pieces = 0;
    QByteArray document;
};

// Every UTF-16 unit of the text as "\u" and four lowercase hexadecimal digits: plain ASCII
// for callers that cannot take anything else.
std::string EscapedUnicodeString(const QString& text);

} // namespace velmora::lib
