#include "regicons.h"

#include <QString>

static void initResources()
{
    // The resources live in a static library: nothing pulls them in unless asked.
    static const bool done = [] {
        Q_INIT_RESOURCE(registration);
        return true;
    }();
    Q_UNUSED(done)
}

QPixmap warningPixmap()
{
    initResources();
    return QPixmap(QStringLiteral(":/icons/warning_16"));
}

QIcon configIcon()
{
    initResources();
    return QIcon(QStringLiteral(":/icons/config_16"));
}
