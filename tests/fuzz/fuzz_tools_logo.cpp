// Random bytes as device logo data, as a fiscal-drive state reply and as a clock reply: a
// logo is either refused or shown without reading past its data, and what it gives back to
// the device reads as the same logo again.
#include "tools/deviceclock.h"
#include "tools/devicelogo.h"
#include "tools/fdstaterows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), int(size));
    DeviceLogo logo;
    if (logo.fromDeviceData(data) == DeviceLogo::Done) {
        const QImage image = logo.toImage();
        if (!image.isNull() && (image.width() != logo.width || image.height() != logo.height))
            __builtin_trap();
        const QByteArray sent = logo.toDeviceData();
        DeviceLogo again;
        if (again.fromDeviceData(sent) != DeviceLogo::Done || again.toDeviceData() != sent)
            __builtin_trap();
    }
    if (fdStateRows(data).size() != 14)
        __builtin_trap();
    (void)deviceclock::fromStateReply(data);
    return 0;
}
