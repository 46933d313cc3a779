/*
 * Appends each field to body through a little-endian stream in append mode; add returns the
 * object, so calls chain.
 */
#include "requestbody.h"

#include "tlvparser.h"

#include <QDataStream>

RequestBody& RequestBody::add(quint16 tag, quint64 value)
{
    QDataStream out(&body, QIODevice::WriteOnly | QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    TLVFieldCodec(TLVDictionaryRegistry::instance().main).writeValue(value, tag, out);
    return *this;
}
