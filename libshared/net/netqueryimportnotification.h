#pragma once

#include "netquery.h"
#include "notificationassembly.h"

// Downloads one marking notification: command 408 with notify_action (1 for the first
// notification of a run, 0 for the next) opens it, command 409 asks for the bytes still
// missing while the device answers status 0. Ends with {"number", "data"}; status 5 closes
// the download with what has come, or with NoData when nothing has.
class NetQueryImportNotification : public NetQuery
{
public:
    static constexpr quint16 OpenCommand = 408;
    static constexpr quint16 NextCommand = 409;

    explicit NetQueryImportNotification(quint8 notifyAction, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;
    int* busyCounter() override;

private:
    int step = 0;
    quint8 notifyAction;
    NotificationAssembly assembly;
};
