#include "netqueryapiimportreg.h"

#include "requestbody.h"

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
    // fd_reg_count
    return RequestBody().add(88, quint8(regCount)).bytes();
}
