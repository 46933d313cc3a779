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
    // The echo of the reachability check as the setting says: skipped when skipPing(), else
    // sent, with the setting as the way on when the machine lets the program send none.
    static reachability::Echo echo();
};
