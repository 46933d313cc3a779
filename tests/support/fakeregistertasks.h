#pragma once

// The task side of the fake register's register emulation. Every request that carries a
// task number (tag 53) becomes a task of that number; command 212 asks about a task and
// is answered with status 3/103 while the task is still running, then with the task's
// outcome: 0/0 and its data when it ended well, any other pair when it failed. A task
// number the register never saw is answered with the "unknown task" pair.
//
// Plugged into a FakeRegister through setHandler; thread-safe (the fake answers on its
// connection threads).

#include "fakeregister.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <mutex>

class FakeRegisterTasks
{
public:
    struct Outcome {
        int runningPolls = 0; // answers of 3/103 before the outcome
        quint16 response = 0; // the outcome's status pair
        quint32 extended = 0;
        QByteArray data; // body of the outcome reply (TLVs)
    };

    // Answers 212 and the listed task-numbered commands of the fake from now on.
    void install(FakeRegister& fake, const QList<quint16>& commands);

    // How the register answers a command itself (accepting or refusing the task).
    void setAccept(quint16 command, quint16 response, quint32 extended = 0);
    // The outcome of the tasks a command starts; commands without one end well at once.
    void setOutcome(quint16 command, const Outcome& outcome);
    void setUnknownTask(quint16 response, quint32 extended);

    // Task numbers asked about by 212, in order.
    QList<quint32> polls() const;
    // Task numbers started, in order, with the command that started each.
    QList<QPair<quint32, quint16>> started() const;

private:
    FakeReply onCommand(const FakeRequest& request);
    FakeReply onQuery(const FakeRequest& request);

    struct Task {
        quint16 command = 0;
        int pollsLeft = 0;
        Outcome outcome;
    };

    mutable std::mutex mutex;
    QMap<quint16, QPair<quint16, quint32>> accept;
    QMap<quint16, Outcome> outcomes;
    QMap<quint32, Task> tasks;
    QList<quint32> asked;
    QList<QPair<quint32, quint16>> begun;
    quint16 unknownResponse = 2;
    quint32 unknownExtended = 0;
};
