#pragma once

#include "core/crc16.h"

#include <QString>
#include <QtGlobal>

// Small text checks shared by the tables, the CSV loaders and the registration windows.

// The length of the well-formed UTF-8 sequence that starts at p and ends before end: 1 for
// ASCII, 2 to 4 for a multi-byte sequence, 0 when the bytes there are not UTF-8 (a stray
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a sequence cut
// short) or p is at the end.
int utf8SequenceLength(const uchar* p, const uchar* end);

// True when the zero-terminated text is well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut short. A null pointer is valid.
bool isValidUtf8(const char* text);

// A GS1 barcode of 8, 12, 13 or 14 digits with a correct check digit; the empty text
// passes only with allowEmpty. A null pointer counts as the empty text.
bool isValidBarcode(const char* code, bool allowEmpty);
bool isValidBarcode(const QString& code, bool allowEmpty);

// The 16-character registration number of a cash register: its last six characters are the
// CRC-16 of its first ten, the INN padded to 12 and the serial padded to 20 characters. An
// INN over 12 or a serial over 20 characters cannot take part in that text and fails.
bool isValidRegNumber(const char* regNumber, const char* serial, const char* inn);
