/*
 * Builds scripted register replies for paged transfers, each class hooked into a FakeRegister
 * through install(). FakeInfoModel turns its set fields into a fixed information body.
 * FakePagedTable serves slices of a byte table. FakePagedSink assembles paged writes into an image
 * and logs each write and any order fault. handle() runs on the fake's connection threads, so the
 * two stateful classes guard their logs with a mutex that their accessors also take.
 */
#include "fakemodelspaged.h"

#include <QStringList>

QByteArray FakeInfoModel::body() const
{
    QByteArray out;
    if (version)
        out += faketlv::u16(1, *version);
    if (flashSize)
        out += faketlv::u16(4, *flashSize);
    if (goodsCount)
        out += faketlv::u16(5, *goodsCount);
    if (!serial.isEmpty())
        out += faketlv::text(6, serial);
    // The page size is written little-endian in pageSizeWidth bytes, so a test can send a narrow
    // or wide field. With width 2, a value of 70000 (0x11170) goes out as 0x1170, which is 4464.
    if (pageSize) {
        QByteArray v;
        for (int i = 0; i < pageSizeWidth; ++i)
            v.append(char((quint64(*pageSize) >> (8 * i)) & 0xFF));
        out += faketlv::item(22, v);
    }
    if (activeGoods)
        out += faketlv::u16(135, *activeGoods);
    return out;
}

FakeReply FakeInfoModel::handle(const FakeRequest&) const
{
    return FakeReply::ok(body());
}

void FakeInfoModel::install(FakeRegister& fake, quint16 command)
{
    // The handler holds a copy taken now, so changing the model's fields afterwards has no effect
    // until install() is called again.
    const FakeInfoModel copy = *this;
    fake.setHandler(command, [copy](const FakeRequest& r) { return copy.handle(r); });
}

FakePagedTable::FakePagedTable(const QByteArray& bytes, int perPage) : table(bytes), bytesPerPage(perPage) {}

int FakePagedTable::pageCount() const
{
    // Ceiling division with a floor of one: 10 bytes at 4 per page give (10 + 3) / 4 = 3 pages,
    // and an empty table still reports one page.
    return qMax(1, int((table.size() + bytesPerPage - 1) / bytesPerPage));
}

FakeReply FakePagedTable::handle(const FakeRequest& request)
{
    const quint16 page = quint16(request.uintValue(11));
    {
        QMutexLocker lock(&mutex);
        asked.append(page);
    }
    const int count = pageCount();
    QByteArray body;
    body += faketlv::u16(11, page + 1 < count ? quint16(page + 1) : quint16(0));
    body += faketlv::u16(10, quint16(count));
    body += faketlv::item(12, table.mid(page * bytesPerPage, bytesPerPage));
    return FakeReply::ok(body);
}

void FakePagedTable::install(FakeRegister& fake, quint16 command)
{
    fake.setHandler(command, [this](const FakeRequest& r) { return handle(r); });
}

QList<quint16> FakePagedTable::pagesAsked() const
{
    QMutexLocker lock(&mutex);
    return asked;
}

FakePagedSink::FakePagedSink(int size) : pageSize(size) {}

FakeReply FakePagedSink::handle(const FakeRequest& request)
{
    QMutexLocker lock(&mutex);
    const QByteArray body = request.body;
    Write w;
    w.page = quint16(fakemodels::uintValue(body, 11));
    w.final = fakemodels::has(body, 29) && fakemodels::uintValue(body, 29) == 1;
    w.finalWidth = fakemodels::value(body, 29).size();
    const QByteArray bytes = fakemodels::value(body, 12);
    w.length = bytes.size();
    log.append(w);
    // Faults are recorded, but the write is still stored and logged.
    if (closed)
        faultList << QStringLiteral("write after the final flag");
    if (w.page != expectedPage)
        faultList << QStringLiteral("page %1 where %2 was due").arg(w.page).arg(expectedPage);
    if (bytes.size() % pageSize != 0)
        faultList << QStringLiteral("%1 bytes are not whole pages").arg(bytes.size());
    const int offset = w.page * pageSize;
    if (stored.size() < offset + bytes.size())
        stored.resize(offset + bytes.size());
    stored.replace(offset, bytes.size(), bytes);
    // With a page size of 256, a 512-byte write at page 3 lands at offset 768, grows the image to
    // 1280 bytes and makes page 5 due.
    expectedPage = w.page + (bytes.size() + pageSize - 1) / pageSize;
    closed = closed || w.final;
    return FakeReply::ok();
}

void FakePagedSink::install(FakeRegister& fake, quint16 command)
{
    fake.setHandler(command, [this](const FakeRequest& r) { return handle(r); });
}

QByteArray FakePagedSink::image() const
{
    QMutexLocker lock(&mutex);
    return stored;
}

QList<FakePagedSink::Write> FakePagedSink::writes() const
{
    QMutexLocker lock(&mutex);
    return log;
}

QStringList FakePagedSink::faults() const
{
    QMutexLocker lock(&mutex);
    return faultList;
}
