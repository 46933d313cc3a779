#pragma once

#include <QBuffer>
#include <QByteArray>

#include <csv.h>

// The whole of a CSV file, already decoded to UTF-8, as the byte source of the CSV reader.
// The reader owns the source and deletes it; with read-ahead (32 MiB and more) it reads it
// on its own worker thread, and nothing else touches the buffer meanwhile.
class QCsvSource : public io::ByteSourceBase
{
public:
    explicit QCsvSource(const QByteArray& data);
    ~QCsvSource() override;

    // At most size bytes; 0 once everything has been delivered, and on every later call.
    int read(char* buffer, int size) override;

private:
    QBuffer buffer;
};
