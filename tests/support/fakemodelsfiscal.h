#pragma once

#include "fakemodels.h"

#include <QMap>

// Fiscal documents of the drive handed out with commands 404 (open the transfer of document
// tag 20) and 405 (next part): each reply carries up to `chunk` bytes; status 0 while more
// follow, status 5 with the last part (or with nothing, for a number the drive lacks).
class FakeFiscalQueue
{
public:
    int chunk = 100;

    void add(quint32 documentId, const QByteArray& bytes);
    QList<quint32> opened() const;

    FakeReply handle(const FakeRequest& request);
    void install(FakeRegister& fake);

private:
    mutable QMutex mutex;
    QMap<quint32, QByteArray> documents;
    QList<quint32> openLog;
    QByteArray pending;
    bool open = false;
};
