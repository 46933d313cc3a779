#pragma once

#include "netquery.h"

// Reads a range of the device's memory pages with command 2, up to four pages per request,
// after the information request (command 1, without serial) that gives the device's serial
// and flash size. The range end is lowered to the flash size. Result {"data": Base64}; a
// cancelled read keeps the pages read so far as its response.
class NetQueryReadPages : public NetQuery
{
public:
    static constexpr quint16 Command = 2;
    static constexpr int MaxTotalBytes = 16 * 1024 * 1024;

    NetQueryReadPages(quint16 firstPage, quint16 endPage, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;
    void onCancel() override;
    int* busyCounter() override;

private:
    void requestPages();
    void takeDeviceInfo();
    // Appends a page reply; true while pages of the range are left.
    bool takePages(const QByteArray& body);

    int step = 0;
    quint16 firstPage;
    quint16 endPage;
    quint16 page;
    quint16 pageCount = 0;
    QByteArray infoBody;
    bool overflow = false;
};
