#pragma once

#include "fakemodels.h"

#include <QStringList>

#include <optional>

// The information reply of command 1 with the fields the paged transfers look at.
class FakeInfoModel
{
public:
    std::optional<quint16> version;
    std::optional<quint32> pageSize;    // tag 22
    int pageSizeWidth = 2;              // how many bytes the device sends it in
    std::optional<quint16> goodsCount;  // tag 5: goods table size
    std::optional<quint16> activeGoods; // tag 135
    std::optional<quint16> flashSize;   // tag 4
    QByteArray serial;                  // tag 6, when not empty

    QByteArray body() const;
    FakeReply handle(const FakeRequest& request) const;
    void install(FakeRegister& fake, quint16 command = 1);
};

// A bulk table read page by page, the device naming the next page: a request asks for page p
// (tag 11); the reply carries page p's bytes (tag 12), the next page (tag 11, 0 on the last
// page) and the page count (tag 10).
class FakePagedTable
{
public:
    FakePagedTable(const QByteArray& table, int bytesPerPage);

    FakeReply handle(const FakeRequest& request);
    void install(FakeRegister& fake, quint16 command);

    QList<quint16> pagesAsked() const;
    int pageCount() const;

private:
    QByteArray table;
    int bytesPerPage;
    mutable QMutex mutex;
    QList<quint16> asked;
};

// The device side of a paged write: each request names its first page (tag 11), may carry
// the final flag (tag 29) and carries whole pages (tag 12). The model keeps the image and
// checks that the pages follow one another and that nothing comes after the final flag.
class FakePagedSink
{
public:
    struct Write {
        quint16 page;
        bool final;
        int finalWidth;
        int length;
    };

    explicit FakePagedSink(int pageSize);

    FakeReply handle(const FakeRequest& request);
    void install(FakeRegister& fake, quint16 command);

    QByteArray image() const;
    QList<Write> writes() const;
    // Order faults seen (page gaps, writes after the final flag); empty when none.
    QStringList faults() const;

private:
    int pageSize;
    mutable QMutex mutex;
    QByteArray stored;
    QList<Write> log;
    QStringList faultList;
    int expectedPage = 0;
    bool closed = false;
};
