/*
 * Gives boot-loader uploads their own busy counter, a function-local static.
 */
#include "netqueryupdateboot.h"

int* NetQueryUpdateBoot::busyCounter()
{
    static int counter = 0;
    return &counter;
}
