#pragma once

#include "timeestimate.h"

#include <QWidget>

class QLabel;

// Progress of a document download: the document being read, how many are left, the time
// gone and an estimate of the time left.
class StatWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StatWidget(QWidget* parent = nullptr);

    void setRange(uint first, uint last);

    QLabel* importValue;
    QLabel* leftValue;
    QLabel* elapsedValue;
    QLabel* remainingValue;

public slots:
    void start();
    void nextDocument();

private:
    qint64 current = 0;
    qint64 done = 0;
    qint64 rangeCount = 0;
    TimeEstimate time;
};
