/*
 * Checks a program upload block by block. A start command resets all state; each 302 block is then
 * validated against the expected number, its size and the final flag, and accepted bytes are
 * appended to the image. Faults are recorded and refused with status 2 without advancing. All
 * state sits behind one mutex, so the accessors can be read while blocks arrive.
 */
#include "fakemodelsfirmware.h"

FakeReply FakeFirmwareSink::handle(const FakeRequest& request)
{
    QMutexLocker lock(&mutex);
    // Either start command begins a fresh upload, even partway through another one, and clears the
    // block log too.
    if (request.command == 301 || request.command == 303) {
        start = request.command;
        received.clear();
        blockLog.clear();
        expected = 0;
        done = false;
        return FakeReply::ok();
    }
    const QByteArray body = request.body;
    // A missing tag 11 reads as block 0.
    const quint16 block = quint16(fakemodels::uintValue(body, 11));
    const QByteArray bytes = fakemodels::value(body, 12);
    const QByteArray flag = fakemodels::value(body, 29);
    // The block is logged before it is validated, so refused blocks also appear in blocks().
    blockLog.append(block);
    QString fault;
    // The checks run in this order and only the first failure is noted. For example, block 3
    // arriving when 2 is due is reported as out of order even if its size is also wrong.
    if (start == 0)
        fault = QStringLiteral("block without a start request");
    else if (done)
        fault = QStringLiteral("block %1 after the final block").arg(block);
    else if (block != expected)
        fault = QStringLiteral("block %1 where %2 was due").arg(block).arg(expected);
    else if (fakemodels::has(body, 29) && (flag.size() != 2 || fakemodels::uintValue(body, 29) != 1))
        fault = QStringLiteral("final flag of %1 bytes").arg(flag.size());
    else if (bytes.isEmpty() || bytes.size() > 1024)
        fault = QStringLiteral("block of %1 bytes").arg(bytes.size());
    else if (bytes.size() < 1024 && !fakemodels::has(body, 29))
        fault = QStringLiteral("short block %1 without the final flag").arg(block);
    if (!fault.isEmpty()) {
        faultList << fault;
        return FakeReply::withStatus(2);
    }
    // Only accepted blocks advance expected, so a refused block can be resent with the same
    // number.
    received += bytes;
    ++expected;
    // The final flag ends the upload, and every later block is refused until a new start request.
    done = fakemodels::has(body, 29);
    return FakeReply::ok();
}

void FakeFirmwareSink::install(FakeRegister& fake)
{
    for (quint16 command : {301, 302, 303})
        fake.setHandler(command, [this](const FakeRequest& r) { return handle(r); });
}

quint16 FakeFirmwareSink::startCommand() const
{
    QMutexLocker lock(&mutex);
    return start;
}

QByteArray FakeFirmwareSink::image() const
{
    QMutexLocker lock(&mutex);
    return received;
}

bool FakeFirmwareSink::complete() const
{
    QMutexLocker lock(&mutex);
    return done;
}

QStringList FakeFirmwareSink::faults() const
{
    QMutexLocker lock(&mutex);
    return faultList;
}

QList<quint16> FakeFirmwareSink::blocks() const
{
    QMutexLocker lock(&mutex);
    return blockLog;
}
