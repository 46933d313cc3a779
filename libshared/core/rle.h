#pragma once

#include <QByteArray>
#include <QtGlobal>

// The device's run-length form of logo bitmaps: chunks of a control byte C followed by one
// value byte (C = 1..127: C copies; C = 0: nothing) or by 256 - C literal bytes (C >= 0x80).
QByteArray rleEncode(const uchar* data, int length);
// Never reads past the input; a chunk cut short yields only the bytes that are there.
QByteArray rleDecode(const QByteArray& packed);
