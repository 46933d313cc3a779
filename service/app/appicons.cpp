/*
 * Registers the icon resources a single time, because the static's initialiser runs only once
 * however often this is called.
 */
#include "appicons.h"

#include "goods/clienttablewindow.h"

#include <QtGlobal>

void initAppIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(appicons);
        initDirectoryIcons(); // ":/icons/delete_old"
        return true;
    }();
    Q_UNUSED(done);
}
