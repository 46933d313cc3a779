#pragma once

#include <QElapsedTimer>
#include <QString>

// "HH:mm:ss" of a span of milliseconds; empty for 24 hours or more, or below zero.
QString clockText(qint64 ms);

// The time a run has spent on its steps and the time its remaining steps will take at the
// average step so far. The time goes on adding up across the runs of one window.
class TimeEstimate
{
public:
    // Starts timing the next step.
    void start();
    // Adds the time since the last start or step and starts timing the next step.
    void step();
    qint64 elapsedMs() const { return elapsed; }
    // left steps at the whole-millisecond average of done steps (rounded down); 0 before the
    // first step.
    qint64 remainingMs(qint64 done, qint64 left) const;

private:
    qint64 elapsed = 0;
    QElapsedTimer timer;
};
