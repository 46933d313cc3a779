#pragma once

#include "netquery.h"

class TLVParser;

// Reads one bulk table page by page with the device driving the sequence: every reply names
// the next page (tag 11), a reply naming page 0 (or none) is the last. The pages are joined
// and returned as {"data": Base64}. The goods, shift and logo reads differ only in the
// command.
class NetQueryPagedRead : public NetQuery
{
public:
    // A device that keeps naming further pages is not followed past these bounds.
    static constexpr int MaxTotalBytes = 16 * 1024 * 1024;
    static constexpr int MaxPageReplies = 65536;

    using NetQuery::NetQuery;

    // The body of a page request: tag 11 with the page number.
    static QByteArray pageRequestBody(quint16 page);

    // One page reply of the walk (shared with the configuration read): appends the page's
    // bytes to `out` and gives the next page (0 for the last) and the page count; false when
    // the reply breaks a bound, which the caller ends as a protocol error.
    struct PageStep {
        quint32 next = 0;
        quint32 count = 0;
        bool take(const QByteArray& body, QByteArray& out, int& replies);
    };

protected:
    virtual quint16 command() const = 0;

    void prepare() override;
    void process() override;

    quint16 page = 0;
    QByteArray pageData;
    int pageReplies = 0;
};
