/*
 * Gives the logo read its own busy counter; the page walk itself is inherited.
 */
#include "netqueryreadlogo.h"

int* NetQueryReadLogo::busyCounter()
{
    static int counter = 0;
    return &counter;
}
