/*
 * Keeps the skip-ping flag under the "network-settings" group and maps it onto the reachability
 * echo mode.
 */
#include "networksettings.h"

#include "appsettings.h"
#include "widgets/reachability.h"

bool NetworkSettings::skipPing()
{
    return AppSettings::value(QStringLiteral("network-settings"), QStringLiteral("skip-ping"), false).toBool();
}

void NetworkSettings::setSkipPing(bool skip)
{
    AppSettings::setValue(QStringLiteral("network-settings"), QStringLiteral("skip-ping"), skip);
}

reachability::Echo NetworkSettings::echo()
{
    // Each call rereads the stored flag.
    return skipPing() ? reachability::Echo::Skip : reachability::Echo::SendSkippable;
}
