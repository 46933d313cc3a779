#pragma once

#include "cloud/cloudqueryinterface.h"
#include "cloud/cloudqueryrunner.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// The outcome of one request run through the windowless runner.
struct CloudOutcome {
    bool reported = false; // finished() or error() arrived
    bool ok = false;       // finished()
    int code = 0;
    QByteArray response;
    QString message;
    int connectedSignals = 0;
    bool unknown = false; // outcomeUnknown() came before the report
};

// Runs `request` windowlessly and waits for its report.
inline CloudOutcome runCloudQuery(CloudQueryInterface* request, int timeoutMs = 10000)
{
    CloudOutcome outcome;
    auto* runner = new CloudQueryRunner;
    QObject::connect(runner, &CloudQueryRunner::finished, [&outcome](int code, const QByteArray& r) {
        outcome.reported = true;
        outcome.ok = true;
        outcome.code = code;
        outcome.response = r;
    });
    QObject::connect(runner, &CloudQueryRunner::error, [&outcome](int code, const QString& text) {
        outcome.reported = true;
        outcome.code = code;
        outcome.message = text;
    });
    QObject::connect(runner, &CloudQueryRunner::outcomeUnknown, [&outcome]() {
        if (!outcome.reported)
            outcome.unknown = true;
    });
    QObject::connect(runner, &CloudQueryRunner::connected, [&outcome]() { ++outcome.connectedSignals; });
    QPointer<CloudQueryRunner> alive(runner);
    runner->run(request);
    (void)QTest::qWaitFor([&outcome]() { return outcome.reported; }, timeoutMs);
    // The runner ends itself once it has reported; before that it is still ours to end.
    if (!outcome.reported && alive)
        delete alive.data();
    return outcome;
}
