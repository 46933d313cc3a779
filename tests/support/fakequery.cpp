/*
 * Replays a scripted NetQuery for tests. The step builders queue steps, and run() schedules
 * playNext through a zero-delay timer. Each playNext call plays one step and reschedules itself
 * until the queue empties or a Succeed or Fail step ends the query.
 */
#include "fakequery.h"

#include "core/json.h"

#include <QTimer>

FakeQuery::FakeQuery(QObject* parent) : NetQuery(parent) {}

FakeQuery* FakeQuery::connectStep()
{
    steps << Step{Step::Connect, 0, 0, QByteArray()};
    return this;
}

FakeQuery* FakeQuery::progressStep(int pos, int max)
{
    steps << Step{Step::Progress, pos, max, QByteArray()};
    return this;
}

FakeQuery* FakeQuery::succeedStep(const QByteArray& json)
{
    steps << Step{Step::Succeed, 0, 0, json};
    return this;
}

FakeQuery* FakeQuery::failStep(int code)
{
    steps << Step{Step::Fail, code, 0, QByteArray()};
    return this;
}

void FakeQuery::emitConnected()
{
    if (!isEnded())
        emit connected();
}

void FakeQuery::emitProgress(int pos, int max)
{
    if (!isEnded())
        emit updated(pos, max);
}

void FakeQuery::succeed(const QByteArray& json)
{
    // An empty reply text ends the query with a default Json instead of parsing nothing.
    finish(json.isEmpty() ? Json() : velmora::parseJson(json));
}

void FakeQuery::fail(int code)
{
    finish(code);
}

void FakeQuery::run()
{
    ++runCalls;
    QTimer::singleShot(0, this, &FakeQuery::playNext);
}

void FakeQuery::stop()
{
    ++stopCalls;
    NetQuery::stop();
}

void FakeQuery::playNext()
{
    // Once the query has ended, by a step, by hand or by stop(), any turn still scheduled does
    // nothing.
    if (isEnded() || steps.isEmpty())
        return;
    const Step step = steps.takeFirst();
    switch (step.kind) {
    case Step::Connect:
        emitConnected();
        break;
    case Step::Progress:
        emitProgress(step.a, step.b);
        break;
    case Step::Succeed:
        succeed(step.json);
        return;
    case Step::Fail:
        fail(step.a);
        return;
    }
    QTimer::singleShot(0, this, &FakeQuery::playNext);
}
