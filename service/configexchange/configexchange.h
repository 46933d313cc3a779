#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class NetController;
class NetQuery;

// What the reading and the writing of a device's configuration share: one device query,
// handed out by the query factory it is given and run to its end, and one end of the
// exchange with its outcome and a text for the user.
//
// The query goes through a runner: a window passes one that keeps its progress dialog up
// until the query has ended (such a runner reports a failed or stopped query itself, so the
// window shows only the other ends); without a runner the query simply starts and the end
// arrives later. An exchange object runs once; answers after its end are dropped.
class ConfigExchange : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Completed,
        // The query was stopped before its end.
        Stopped,
        // The query failed; the text is the query's error.
        Failed,
        // The device answered, but its answer (or a step before the query) could not be
        // taken over; nothing of it was.
        Refused,
    };
    Q_ENUM(Outcome)

    // Runs a query to its end.
    using QueryRunner = std::function<void(NetQuery* query)>;

    ~ConfigExchange() override;

    bool hasEnded() const { return ended; }
    // The outcome of the end; Completed before it.
    Outcome outcome() const { return result; }
    // The text of the end for the user; empty for an end that has nothing to say.
    QString text() const { return message; }

signals:
    void finished(ConfigExchange::Outcome outcome, const QString& text);

protected:
    ConfigExchange(NetController& controller, QObject* parent);

    // False when the exchange ran or ended before: it starts nothing then.
    bool begin();
    // Runs query through runner (or starts it); takeReply() gets the response of a query
    // that succeeded, the other ends end the exchange here.
    void run(NetQuery* query, const QueryRunner& runner);
    virtual void takeReply(const QByteArray& response) = 0;
    // Ends the exchange; nothing after the first end.
    void finish(Outcome outcome, const QString& text);

    NetController& controller;

private:
    bool started = false;
    bool ended = false;
    Outcome result = Completed;
    QString message;
};
