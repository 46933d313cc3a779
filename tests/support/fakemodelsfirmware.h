#pragma once

#include "fakemodels.h"

#include <QStringList>

// The device side of a program upload: a start request (301 firmware, 303 boot loader), then
// 1024-byte blocks with command 302 numbered from 0 (tag 11), the one with the last byte
// flagged final (tag 29, two bytes, value 1). Blocks out of order, short blocks before the
// last and anything after the final block are refused with status 2 and noted.
class FakeFirmwareSink
{
public:
    FakeReply handle(const FakeRequest& request);
    void install(FakeRegister& fake);

    quint16 startCommand() const;
    QByteArray image() const;
    bool complete() const;
    QStringList faults() const;
    QList<quint16> blocks() const;

private:
    mutable QMutex mutex;
    quint16 start = 0;
    QByteArray received;
    QList<quint16> blockLog;
    QStringList faultList;
    int expected = 0;
    bool done = false;
};
