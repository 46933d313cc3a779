#pragma once

#include "net/netcontroller.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class NetQuery;

// One exchange of a device's goods table: one query through the query factory, pointed at the
// device named at the start. It passes on the query's connection and progress as they come
// and ends once, through finished(), with its outcome and the text to tell the user (empty
// when there is nothing to tell). It never asks or shows anything itself.
class GoodsDeviceExchange : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Completed,    // done; the text says how it went, when there is anything to say
        Unchanged,    // the device's reply carried nothing to take: nothing changed
        StoreFailed,  // the local table could not be written and is as it was
        DeviceFailed, // the query failed; the text is its error text
        Stopped,      // stopped on request: "Операция прервана"
    };
    Q_ENUM(Outcome)

    // An exchange still running is stopped; it does not end through finished() any more.
    ~GoodsDeviceExchange() override;

    bool isRunning() const { return running; }

public slots:
    // Stops the running query; the exchange ends Stopped. Nothing when none runs.
    void requestStop();

signals:
    void connected();
    void updated(int pos, int max);
    void finished(GoodsDeviceExchange::Outcome outcome, const QString& message);

protected:
    explicit GoodsDeviceExchange(QObject* parent);

    // Starts a run for the device at `address` (a host or IPv4 address, optionally ":port")
    // with that serial; false while one runs.
    bool begin(const QString& address, const QString& serial);
    // The query factory, pointed at the device of the run.
    NetController& device() { return controller; }
    // Runs the query; the reply of a successful one goes to takeReply, which ends the run.
    void launch(NetQuery* query, const std::function<void(const QByteArray& reply)>& takeReply);
    void finish(Outcome outcome, const QString& message = QString());

private:
    NetController controller;
    QPointer<NetQuery> current;
    bool running = false;
};
