/*
 * Builds the opening body for one fiscal document: the document number as a four-byte tag value.
 * The base class drives every request after it.
 */
#include "netqueryapiimportfiscal.h"

#include "core/tags.h"
#include "core/tlv.h"

NetQueryApiImportFiscal::NetQueryApiImportFiscal(int id, QObject* parent)
    : NetQueryApiTransfer(OpenCommand, NextCommand, parent), documentId(id)
{
}

int* NetQueryApiImportFiscal::busyCounter()
{
    static int counter = 0;
    return &counter;
}

QByteArray NetQueryApiImportFiscal::openBody() const
{
    QByteArray body;
    tlv::appendUInt(body, tags::FdDocId, quint32(documentId), 4);
    return body;
}
