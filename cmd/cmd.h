#pragma once

#include "model/bomconfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class NetController;
class NetQuery;

// One run of the console tool: a command object works with one device, prints every message
// as one line on standard output and emits finished() exactly once, after its last message.
class Cmd : public QObject
{
    Q_OBJECT

public:
    Cmd(const QString& address, const QString& serial, const QString& outputPath, QObject* parent = nullptr);

    // The text in the locale's 8-bit encoding on standard output, flushed at once so that the
    // lines keep their order with the progress of a long upload.
    static void print_text(const QString& text, bool newline = true);

signals:
    void finished();

public slots:
    virtual void run() = 0;

protected slots:
    void connected();
    void error(int code, QString message);

protected:
    using Step = std::function<void(const QByteArray& response)>;

    // Emits finished() unless it was emitted before.
    void finish();
    bool isFinished() const { return done; }

    // The common start: the reachability check (skipped through a proxy, which answers for
    // the device), then the information query whose response goes to `next`.
    void startWithInfo(NetController& controller, bool viaProxy, const Step& next);
    // Runs a query handed out by the controller: "Подключено" per connection, a failed
    // query ends the command with its code and text, a successful one hands its response on.
    void runQuery(NetQuery* query, const Step& next);
    // The identification step: the device's strategy bundle from the information reply.
    void identify(const QByteArray& response);

    QString deviceAddress;
    QString deviceSerial;
    QString outputPath;
    std::shared_ptr<BomConfig> bomConfig;

private:
    bool done = false;
};
