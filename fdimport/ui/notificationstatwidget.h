#pragma once

#include "timeestimate.h"

#include <QWidget>

class QLabel;

// Progress of a notification import: the first notification of the run, the one being
// downloaded and the one being confirmed, how many of each are left, and an estimate of
// the time left for both phases together.
class NotificationStatWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NotificationStatWidget(QWidget* parent = nullptr);

    void setup(int first, int total);

    QLabel* firstValue;
    QLabel* downloadValue;
    QLabel* downloadsLeftValue;
    QLabel* confirmValue;
    QLabel* confirmationsLeftValue;
    QLabel* timeLeftValue;

public slots:
    void start();
    void startConfirmation();
    void nextNotification();
    void nextConfirmation();

private:
    void showTimeLeft();

    qint64 first = 0;
    qint64 current = 0;
    qint64 downloaded = 0;
    qint64 confirmed = 0;
    qint64 total = 0;
    TimeEstimate time;
};
