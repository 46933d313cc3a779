/*
 * Feeds an in-memory byte array to the CSV reader in chunks through a read-only QBuffer.
 */
#include "qcsvsource.h"

QCsvSource::QCsvSource(const QByteArray& data)
{
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
}

QCsvSource::~QCsvSource()
{
    buffer.close();
}

int QCsvSource::read(char* data, int size)
{
    if (size <= 0 || buffer.atEnd())
        return 0;
    const qint64 count = buffer.read(data, size);
    // A negative read result is reported as 0.
    return count > 0 ? int(count) : 0;
}
