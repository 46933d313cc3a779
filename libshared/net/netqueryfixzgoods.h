#pragma once

#include "netquery.h"

// Repairs the goods table by clearing its first record: reads page 0 (command 10), sets its
// first 128 bytes to zero and writes the same bytes back as page 0 (command 9). An all-zero
// record agrees with its XOR checksum byte.
class NetQueryFixZGoods : public NetQuery
{
public:
    static constexpr int RecordSize = 128;

    explicit NetQueryFixZGoods(QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    int step;
};
