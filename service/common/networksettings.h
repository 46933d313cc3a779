#pragma once

#include <QObject>

class NetworkSettings : public QObject
{
    Q_OBJECT

public:
    // Skip the reachability check before device operations; false when never set.
    static bool skipPing();
    static void setSkipPing(bool skip);
};
