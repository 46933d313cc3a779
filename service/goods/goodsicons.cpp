/*
 * Loads the goods window's icon resource, then the journal and directory icons it shares.
 */
#include "goodsicons.h"

#include "clienttablewindow.h"
#include "journal/journalsupport.h"

#include <QtGlobal>

void initGoodsIcons()
{
    Q_INIT_RESOURCE(goodswindow);
    initJournalIcons();
    initDirectoryIcons(); // ":/icons/open_folder", ":/icons/delete_table"
}
