#pragma once

#include "net/netquery.h"

#include <QByteArray>
#include <QList>

// A device query without a device: run() plays the steps the test scripted, one per turn of
// the event loop, and the query ends the way the last step says. A script without an end
// keeps the query running until stop() or a step the test triggers by hand. stop() ends it
// at once with cancelled(), as the real queries do.
class FakeQuery : public NetQuery
{
    Q_OBJECT

public:
    explicit FakeQuery(QObject* parent = nullptr);

    FakeQuery* connectStep();
    FakeQuery* progressStep(int pos, int max);
    // Result 0 with this reply JSON (empty: no reply text).
    FakeQuery* succeedStep(const QByteArray& json = QByteArray());
    FakeQuery* failStep(int code);

    // The same by hand, at once.
    void emitConnected();
    void emitProgress(int pos, int max);
    void succeed(const QByteArray& json = QByteArray());
    void fail(int code);

    int runCalls = 0;
    int stopCalls = 0;

public slots:
    void run() override;
    void stop() override;

protected:
    void process() override {}

private:
    struct Step {
        enum Kind { Connect, Progress, Succeed, Fail } kind;
        int a = 0;
        int b = 0;
        QByteArray json;
    };

    void playNext();

    QList<Step> steps;
};
