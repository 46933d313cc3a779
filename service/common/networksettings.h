#pragma once

#include <QObject>

namespace reachability {
enum class Echo;
}

class NetworkSettings : public QObject
{
    Q_OBJECT

public:
    // Skip the reachability check before device operations; false when never set.
    static bool skipPing();
    static void setSkipPing(bool skip);
    // The echo of the reachability check as the setting says: skipped when skipPing().
    static reachability::Echo echo();
};
