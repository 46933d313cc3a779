/*
 * Gives the shift read its own busy counter; the page walk itself is inherited.
 */
#include "netqueryreadshift.h"

int* NetQueryReadShift::busyCounter()
{
    static int counter = 0;
    return &counter;
}
