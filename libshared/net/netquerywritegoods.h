#pragma once

#include "netquerypagedwrite.h"

// Writes the goods table (consecutive 128-byte goods records) with command 9, after checking
// that the device's goods table can hold them. Reports (pages sent, total pages).
class NetQueryWriteGoods : public NetQueryPagedWrite
{
public:
    static constexpr quint16 Command = 9;

    explicit NetQueryWriteGoods(quint16 goodsCount, QObject* parent = nullptr);

protected:
    quint16 dataCommand() const override { return Command; }
    bool needsPageSize() const override { return false; }
    bool checkDevice(const TLVParser& info) override;
    bool reportsProgress() const override { return true; }
    int* busyCounter() override;

private:
    quint16 goodsCount;
};
