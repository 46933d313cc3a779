#pragma once

#include <QObject>

// How a device exchange that runs once ended, in the words every such exchange uses: the
// import tool's runs and the service utility's configuration and goods exchanges. Their
// classes take these names in as a base, so that each says `Completed` or `Failed` of its own.
class ExchangeOutcome
{
    Q_GADGET

public:
    // From least to most serious: a run that met a stop and a failure ends Failed.
    enum Outcome {
        // Done; the text says how it went, when there is anything to say.
        Completed,
        // Stopped on request before its end.
        Stopped,
        // The device answered, but its answer (or a step before the query) could not be
        // taken over; nothing of it was.
        Refused,
        // A device query, the local store or a file failed; the text says what.
        Failed,
    };
    Q_ENUM(Outcome)

    // Where an end came from, for the callers that tell such ends apart.
    enum Detail {
        NoDetail,
        // Completed, but the device's reply carried nothing to take: nothing changed.
        Unchanged,
        // Failed in the local store, which is as it was.
        LocalStore,
        // Failed in the device query; the text is the query's error.
        DeviceQuery,
    };
    Q_ENUM(Detail)

protected:
    ~ExchangeOutcome() = default;
};
