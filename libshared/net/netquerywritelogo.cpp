/*
 * Gives logo writes their own busy counter, a function-local static int.
 */
#include "netquerywritelogo.h"

int* NetQueryWriteLogo::busyCounter()
{
    static int counter = 0;
    return &counter;
}
