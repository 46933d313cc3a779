#pragma once

#include <QByteArray>
#include <QString>

// The text of a file that does not declare its encoding (the CSV files the service utility
// loads), decided on the whole file before a reader sees any of it.

struct DecodedText {
    QByteArray utf8; // the text as UTF-8, without a byte-order mark; empty when refused
    QString error;   // why the file is refused, beginning "Строка N:"; empty when it decoded
    int line = 0;    // the line the refusal names, counted from 1
    bool ok() const { return error.isEmpty(); }
};

// A byte-order mark decides by itself (UTF-8, UTF-16 or UTF-32); a marked file must then
// decode whole. Without one, a file that is valid UTF-8 throughout is UTF-8, and a file in
// which no line is UTF-8 with a multi-byte sequence is Windows-1251. A line counts as UTF-8
// only when it is valid UTF-8 as a whole: Windows-1251 text holds byte pairs that happen to
// form a UTF-8 sequence ("ЛЁД", "ТОВАР№1") inside lines that are not UTF-8 anywhere else.
// Refused, naming the line:
// - a NUL character anywhere (a NUL byte, or U+0000 in a UTF-16 or UTF-32 file);
// - a file that mixes UTF-8 lines and lines that are not UTF-8, or a file marked as UTF-8
//   with a line that is not: the first line that breaks UTF-8 is named.
DecodedText decodeTextFile(const QByteArray& raw);

// Turns every character at or below the blank except the line feed (tabs, carriage returns
// and other control characters) into a blank, in place; returns the number of line feeds.
// In UTF-8 these characters are single bytes that no multi-byte sequence contains.
int blankControlCharacters(QByteArray& utf8);
