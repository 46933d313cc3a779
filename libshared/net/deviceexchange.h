#pragma once

#include "exchangeoutcome.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class NetQuery;

// A device exchange that runs once and ends once: one device query at a time, each started
// by the answer to the one before. It passes on the running query's connection and progress
// as they come and ends through finished() with its outcome and the text to tell the user
// (empty when there is nothing to tell); answers after the end are dropped. It never asks or
// shows anything itself: a window runs it under the busy dialog (widgets/exchangedialog.h).
class DeviceExchange : public QObject, public ExchangeOutcome
{
    Q_OBJECT

public:
    // An exchange still running is stopped; it does not end through finished() any more.
    ~DeviceExchange() override;

    bool isRunning() const { return running; }
    bool hasEnded() const { return ended; }
    // The end; Completed without detail or text before it.
    Outcome outcome() const { return result; }
    Detail detail() const { return where; }
    QString text() const { return message; }

public slots:
    // Stops the running query; the exchange ends Stopped with "Операция прервана" before
    // this returns. Nothing when no query runs.
    void requestStop();

signals:
    void connected();
    void updated(int pos, int max);
    void finished(ExchangeOutcome::Outcome outcome, const QString& text);

protected:
    explicit DeviceExchange(QObject* parent);

    // False when the exchange ran or ended before: it starts nothing then.
    bool begin();
    // Follows query to its end: the reply of a query that succeeded goes to takeReply, which
    // ends the exchange or follows the next query; a failed query ends it Failed
    // (DeviceQuery) with the query's error text, a stopped one Stopped. The query is started
    // by the caller.
    void follow(NetQuery* query, const std::function<void(const QByteArray& reply)>& takeReply);
    // The same, and starts query.
    void launch(NetQuery* query, const std::function<void(const QByteArray& reply)>& takeReply);
    // Ends the exchange; nothing after the first end.
    void finish(Outcome outcome, const QString& text = QString(), Detail detail = NoDetail);

private:
    QPointer<NetQuery> current;
    bool started = false;
    bool running = false;
    bool ended = false;
    Outcome result = Completed;
    Detail where = NoDetail;
    QString message;
};
