// Random configuration images for every firmware variant, and random goods records for
// every record layout: nothing may read or write outside its buffers.
#include "model/devgoods.h"
#include "model/deviceparams.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// All six goods-record layouts share one text converter. Each reads the whole input record by
// record, then its getters are called. Writing must then give exactly DevGoods::RecordSize bytes,
// whatever was read.
void fuzzGoods(const QByteArray& data)
{
    BomTextConvKz conv;
    std::unique_ptr<DevGoods> records[] = {
        std::make_unique<DevGoods54>(&conv, 1),   std::make_unique<DevGoods55>(&conv, 1),
        std::make_unique<DevGoods57>(&conv, 1),   std::make_unique<DevGoods59>(&conv, 1),
        std::make_unique<DevGoods5977>(&conv, 1), std::make_unique<DevGoods64>(&conv, 1),
    };
    for (auto& g : records) {
        // A fresh copy for each layout, since QBuffer needs a mutable QByteArray.
        QByteArray in = data;
        QBuffer buffer(&in);
        buffer.open(QIODevice::ReadOnly);
        while (!buffer.atEnd())
            g->read(&buffer);
        (void)g->barcode();
        (void)g->amount();
        (void)fromDeviceText(g->conv, g->goodsName, sizeof g->goodsName);
        QByteArray out;
        QBuffer sink(&out);
        sink.open(QIODevice::WriteOnly);
        g->write(&sink);
        if (out.size() != DevGoods::RecordSize)
            __builtin_trap();
        // left(20) gives fewer than 20 bytes when the input is shorter, so short barcodes are set
        // too.
        g->setBarcode(data.left(20));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray data(reinterpret_cast<const char*>(bytes) + 1, int(size - 1));
    DeviceVersion version;
    version.major = 3;
    // For a first byte of 200: minor is 53 + 200 % 14 = 57, and country is (200 / 14) % 3 = 14 % 3
    // = 2.
    version.minor = 53 + bytes[0] % 14;    // 53..66
    version.country = (bytes[0] / 14) % 3; // Russia, Kazakhstan, other

    DeviceParams params(version);
    params.load(data, OrganisationTexts());
    QByteArray fresh;
    params.save(fresh);
    QByteArray over = data;
    params.save(over);
    // Saving over the loaded image must not shrink it. A save into an empty array must not come
    // out longer than a save over the input.
    if (over.size() < data.size() || fresh.size() > over.size())
        __builtin_trap();
    (void)params.users->names();
    (void)params.design->headerLines();
    (void)params.positions->name(7);

    fuzzGoods(data);
    return 0;
}
