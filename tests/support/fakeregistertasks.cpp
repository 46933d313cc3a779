/*
 * Emulates long-running register tasks for the fake. install sends each listed command to
 * onCommand and the query command to onQuery. One mutex guards every member, because the fake
 * calls handlers from its connection threads. onCommand answers with the command's accept pair,
 * and it records a Task only when that pair is 0/0 and the request carries the task tag. onQuery
 * logs each asked number and answers the running pair while pollsLeft is above zero, then gives
 * the stored outcome on every later poll. A task copies its outcome when it starts, so a later
 * setOutcome leaves started tasks unchanged.
 */
#include "fakeregistertasks.h"

namespace {
constexpr quint16 CommandQuery = 212;
constexpr quint16 TagTaskId = 53;
constexpr quint16 RunningResponse = 3;
constexpr quint32 RunningExtended = 103;
} // namespace

void FakeRegisterTasks::install(FakeRegister& fake, const QList<quint16>& commands)
{
    for (quint16 command : commands)
        fake.setHandler(command, [this](const FakeRequest& r) { return onCommand(r); });
    fake.setHandler(CommandQuery, [this](const FakeRequest& r) { return onQuery(r); });
}

void FakeRegisterTasks::setAccept(quint16 command, quint16 response, quint32 extended)
{
    std::lock_guard<std::mutex> lock(mutex);
    accept.insert(command, qMakePair(response, extended));
}

void FakeRegisterTasks::setOutcome(quint16 command, const Outcome& outcome)
{
    std::lock_guard<std::mutex> lock(mutex);
    outcomes.insert(command, outcome);
}

void FakeRegisterTasks::setUnknownTask(quint16 response, quint32 extended)
{
    std::lock_guard<std::mutex> lock(mutex);
    unknownResponse = response;
    unknownExtended = extended;
}

QList<quint32> FakeRegisterTasks::polls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return asked;
}

QList<QPair<quint32, quint16>> FakeRegisterTasks::started() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return begun;
}

FakeReply FakeRegisterTasks::onCommand(const FakeRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A command without setAccept defaults to 0/0, which accepts the task.
    const QPair<quint16, quint32> status = accept.value(request.command, qMakePair(quint16(0), quint32(0)));
    FakeReply reply = FakeReply::withStatus(status.first);
    reply.extended = status.second;
    // A refused request starts no task.
    if (status.first != 0 || status.second != 0 || !request.has(TagTaskId))
        return reply;
    const quint32 number = quint32(request.uintValue(TagTaskId));
    Task task;
    task.command = request.command;
    // value() yields a default Outcome when none was set: zero running polls and 0/0, so the first
    // query already returns the outcome.
    task.outcome = outcomes.value(request.command);
    task.pollsLeft = task.outcome.runningPolls;
    // A second start with the same number replaces the earlier task and resets its polls, while
    // begun keeps both starts.
    tasks.insert(number, task);
    begun.append(qMakePair(number, request.command));
    return reply;
}

FakeReply FakeRegisterTasks::onQuery(const FakeRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex);
    const quint32 number = quint32(request.uintValue(TagTaskId));
    // The number is appended before the tag is checked, so a query without the task tag still
    // shows up in polls().
    asked.append(number);
    auto it = tasks.find(number);
    if (!request.has(TagTaskId) || it == tasks.end()) {
        FakeReply reply = FakeReply::withStatus(unknownResponse);
        reply.extended = unknownExtended;
        return reply;
    }
    // Example: with runningPolls 2, the first and second polls get the running pair, and the third
    // and every later poll get the outcome.
    if (it->pollsLeft > 0) {
        --it->pollsLeft;
        FakeReply reply = FakeReply::withStatus(RunningResponse);
        reply.extended = RunningExtended;
        return reply;
    }
    FakeReply reply = FakeReply::withStatus(it->outcome.response, it->outcome.data);
    reply.extended = it->outcome.extended;
    return reply;
}
