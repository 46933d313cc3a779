/*
 * Each codec is looked up once, on its first call, and the pointer, null included, is kept for the
 * process.
 */
#include "codepages.h"

#include <QTextCodec>

namespace codepages {

QTextCodec* windows1251()
{
    static QTextCodec* const codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}

QTextCodec* cp866()
{
    static QTextCodec* const codec = QTextCodec::codecForName("IBM866");
    return codec;
}

} // namespace codepages
