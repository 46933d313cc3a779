#pragma once

#include "netquery.h"

class TLVParser;

// Writes one bulk table page by page: the information request (command 1, without serial)
// gives the device's page size, the bytes are padded with zeros to whole pages and go in
// requests of at most four pages, each naming its first page. The reply to the last request
// ends the query with success and no JSON.
class NetQueryPagedWrite : public NetQuery
{
public:
    static constexpr quint16 DefaultPageSize = 256;
    // Four pages must fit the 16-bit length of one binary item.
    static constexpr quint32 MaxPageSize = 16383;
    static constexpr int PagesPerRequest = 4;

    using NetQuery::NetQuery;

protected:
    virtual quint16 dataCommand() const = 0;
    // Without a usable page size from the device the write is refused (true) or goes on in
    // 256-byte pages without padding (false).
    virtual bool needsPageSize() const { return true; }
    // Width of the final flag (tag 29) in the request carrying the last bytes; 0 for none.
    virtual int finalFlagWidth() const { return 0; }
    // Called with the information reply; false ends the query with an operation error.
    virtual bool checkDevice(const TLVParser& info)
    {
        Q_UNUSED(info)
        return true;
    }
    virtual bool reportsProgress() const { return false; }

    void prepare() override;
    void process() override;

    quint16 page = 0;
    quint16 pageSize = DefaultPageSize;

private:
    bool takeDeviceInfo(const QByteArray& body);
    void sendNextPages();
    int totalPages() const;

    bool infoDone = false;
};
