/*
 * Gives configuration writes their own busy counter, a function-local static int.
 */
#include "netquerywriteconfig.h"

int* NetQueryWriteConfig::busyCounter()
{
    static int counter = 0;
    return &counter;
}
