/*
 * Ties the base exchange's single run to a device: begin starts the base run first and only then
 * points the query factory at the given address and serial.
 */
#include "goodsdeviceexchange.h"

GoodsDeviceExchange::GoodsDeviceExchange(QObject* parent) : DeviceExchange(parent), controller(nullptr) {}

GoodsDeviceExchange::~GoodsDeviceExchange() = default;

bool GoodsDeviceExchange::begin(const QString& address, const QString& serial)
{
    if (!DeviceExchange::begin())
        return false;
    controller.setDevice(address, serial);
    return true;
}
