#pragma once

#include <QByteArray>
#include <QtGlobal>

// A request body of numeric fields of the main tag table, each written in the width the
// table gives its tag (low-order bytes kept); a tag the table does not name is left out.
class RequestBody
{
public:
    RequestBody& add(quint16 tag, quint64 value);
    const QByteArray& bytes() const { return body; }

private:
    QByteArray body;
};
