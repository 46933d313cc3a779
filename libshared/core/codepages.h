#pragma once

class QTextCodec;

// The device's code pages, looked up once per process: the lookup by name walks the codec
// registry's aliases every time, which costs more than the conversion of a whole reply.
// Null when the platform has no such codec.
namespace codepages {
QTextCodec* windows1251();
QTextCodec* cp866();
} // namespace codepages
