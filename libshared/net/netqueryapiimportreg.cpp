/*
 * Builds the opening body of the registration report transfer: the registration count, narrowed to
 * one byte and written through the main TLV dictionary.
 */
#include "netqueryapiimportreg.h"

#include "core/tags.h"
#include "core/tlvfieldcodec.h"

NetQueryApiImportReg::NetQueryApiImportReg(int count, QObject* parent)
    : NetQueryApiTransfer(OpenCommand, NextCommand, parent), regCount(count)
{
}

int* NetQueryApiImportReg::busyCounter()
{
    static int counter = 0;
    return &counter;
}

QByteArray NetQueryApiImportReg::openBody() const
{
    QByteArray body;
    TLVFieldCodec(TLVDictionaryRegistry::instance().main).writeValue(quint8(regCount), tags::FdRegCount, body);
    return body;
}
