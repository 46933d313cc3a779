#pragma once

#include "netquery.h"

// Confirms one marking notification to the fiscal drive (command 410): its number and the
// CRC-16 of its record. Success carries no JSON.
class NetQueryConfirmNotification : public NetQuery
{
public:
    static constexpr quint16 Command = 410;

    NetQueryConfirmNotification(int number, quint16 crc16, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    int number;
    quint16 crc16;
};
