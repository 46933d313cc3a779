#pragma once

#include "net/deviceexchange.h"
#include "net/netcontroller.h"

#include <QObject>
#include <QString>

// One exchange of a device's goods table: one query through the query factory, pointed at the
// device named at the start. It ends once, Completed, Stopped or Failed: a failed query
// (DeviceQuery) and a local table that could not be written (LocalStore) are told apart, and
// an import whose reply carried nothing to take ends Completed, Unchanged.
class GoodsDeviceExchange : public DeviceExchange
{
    Q_OBJECT

public:
    ~GoodsDeviceExchange() override;

protected:
    explicit GoodsDeviceExchange(QObject* parent);

    // Starts the run for the device at `address` (a host or IPv4 address, optionally ":port")
    // with that serial; false when the exchange ran before or runs.
    bool begin(const QString& address, const QString& serial);
    // The query factory, pointed at the device of the run.
    NetController& device() { return controller; }

private:
    NetController controller;
};
