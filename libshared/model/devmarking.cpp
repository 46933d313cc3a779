/*
 * Moves the marked-goods template between the image at offset 5376 and the block's DevGoods,
 * wrapping the image in a QBuffer so the record's layout does the field work.
 */
#include "devmarking.h"

#include "blockio.h"

#include <QBuffer>

DevMarking54::DevMarking54(BomTextConv* conv) : DevMarking(std::make_unique<DevGoods54>(conv, 0)) {}

void DevMarking::readRecord(const QByteArray& image)
{
    // The slice goes into a local copy, and read consumes only the first 128 bytes.
    QByteArray region = le::slice(image, Offset, 256);
    QBuffer buffer(&region);
    buffer.open(QIODevice::ReadOnly);
    goods->read(&buffer);
}

void DevMarking::writeRecord(QByteArray& image)
{
    blockio::grow(image, Offset);
    QBuffer buffer(&image);
    buffer.open(QIODevice::ReadWrite);
    // Seeks straight to the template, so the record overwrites its bytes in place.
    buffer.seek(Offset);
    goods->write(&buffer);
}
