#include "appicons.h"

#include <QtGlobal>

void initAppIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(appicons);
        return true;
    }();
    Q_UNUSED(done);
}
