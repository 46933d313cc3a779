#include "netquerywritegoods.h"

#include "core/tags.h"
#include "core/tlvparser.h"

NetQueryWriteGoods::NetQueryWriteGoods(quint16 count, QObject* parent) : NetQueryPagedWrite(parent), goodsCount(count)
{
}

int* NetQueryWriteGoods::busyCounter()
{
    static int counter = 0;
    return &counter;
}

bool NetQueryWriteGoods::checkDevice(const TLVParser& info)
{
    // 0 (or no tag) means the device does not tell its capacity.
    const quint32 capacity = info.toUInt(tags::GoodsCount, 0);
    return capacity == 0 || goodsCount <= capacity;
}
