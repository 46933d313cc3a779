#pragma once

#include "core/packet.h"
#include "fakeregister.h"
#include "net/netquery.h"

#include <QEventLoop>
#include <QPair>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// What a query did from run() to its end.
struct QueryRun {
    bool ended = false;
    bool cancelled = false;
    int finishedCount = 0;
    int connectedCount = 0;
    int result = -1;
    // The query was gone once the run's events had been handled, without the runner's help.
    bool freed = false;
    QByteArray response;
    QList<QPair<int, int>> progress;
};

// Runs a query to its end (or the deadline) in a local event loop. A query the controller made
// deletes itself; any other is deleted afterwards, outside of its own signals.
inline QueryRun runQuery(NetQuery* query, int deadlineMs = 15000)
{
    QueryRun run;
    QEventLoop loop;
    QObject::connect(query, &NetQuery::connected, [&run]() { ++run.connectedCount; });
    QObject::connect(query, &NetQuery::updated, [&run](int pos, int max) { run.progress.append(qMakePair(pos, max)); });
    QObject::connect(query, &NetQuery::finished, &loop, [&]() {
        ++run.finishedCount;
        run.ended = true;
        run.result = query->result();
        run.response = query->response();
        loop.quit();
    });
    QObject::connect(query, &NetQuery::cancelled, &loop, [&]() {
        run.cancelled = true;
        run.ended = true;
        run.result = query->result();
        run.response = query->response();
        loop.quit();
    });
    QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
    QPointer<NetQuery> guard(query);
    QTimer::singleShot(0, query, &NetQuery::run);
    loop.exec();
    // Late signals (a second finished()) would show here.
    QTest::qWait(20);
    run.freed = guard.isNull();
    delete guard.data();
    return run;
}

template <typename Query>
Query* setUp(Query* query, const FakeRegister& fake, const QString& serial = QStringLiteral("0001"),
             const QByteArray& data = QByteArray())
{
    query->setup(QStringLiteral("127.0.0.1"), fake.port(), serial, data);
    return query;
}

inline QByteArray u16le(quint16 v)
{
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

inline QList<int> ones(int count)
{
    return QVector<int>(count, 1).toList();
}

inline quint16 le16(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes.at(offset)) | quint8(bytes.at(offset + 1)) << 8);
}
