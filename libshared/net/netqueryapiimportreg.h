#pragma once

#include "netqueryapitransfer.h"

// Reads the fiscal drive's registration report: command 406 with the registration count
// opens the transfer, command 407 asks for more while the device answers with status 0, and
// status 5 closes it. The device gives the report's fields as TLVs without a document head;
// the result is {"data": Base64 of the reply bodies joined}, NoData when none came.
class NetQueryApiImportReg : public NetQueryApiTransfer
{
public:
    static constexpr quint16 OpenCommand = 406;
    static constexpr quint16 NextCommand = 407;

    explicit NetQueryApiImportReg(int regCount, QObject* parent = nullptr);

protected:
    QByteArray openBody() const override;
    int* busyCounter() override;

private:
    int regCount;
};
