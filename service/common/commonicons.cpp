#include "commonicons.h"

#include <QtGlobal>

void initCommonIcons()
{
    // The resources live in a static library: nothing pulls them in unless asked.
    static const bool done = [] {
        Q_INIT_RESOURCE(common);
        return true;
    }();
    Q_UNUSED(done)
}
