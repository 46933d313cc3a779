/*
 * Gives the goods read its own busy counter; the page walk itself is inherited.
 */
#include "netqueryreadgoods.h"

int* NetQueryReadGoods::busyCounter()
{
    static int counter = 0;
    return &counter;
}
