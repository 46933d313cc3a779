#include "goodsicons.h"

#include "journalsupport.h"

#include <QtGlobal>

void initGoodsIcons()
{
    Q_INIT_RESOURCE(goodswindow);
    initJournalIcons();
}
