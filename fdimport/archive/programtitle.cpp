/*
 * Builds the program title from the application name and the first three version numbers.
 */
#include "programtitle.h"

#include "core/appidentity.h"

QString importProgramTitle()
{
    int v[4] = {};
    AppIdentity::versionNumbers(v);
    const QString version = QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
    return AppIdentity::importAppName() + QStringLiteral(" %1 %2").arg(version, QStringLiteral("(x32)"));
}
