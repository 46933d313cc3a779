#pragma once

#include "netquery.h"

// Firmware upload: the start request (command 301) announces the upload, then the image goes
// in 1024-byte blocks with command 302, each acknowledged before the next; the block with
// the image's last byte carries the two-byte final flag. Reports (blocks sent, image size /
// 1024).
class NetQueryUpdate : public NetQuery
{
public:
    static constexpr quint16 StartCommand = 301;
    static constexpr quint16 BlockCommand = 302;
    static constexpr int BlockSize = 1024;
    // Far above any image the device takes; a larger file is refused before anything is sent.
    static constexpr int MaxImageSize = 64 * 1024 * 1024;

    using NetQuery::NetQuery;

    void run() override;

    // The body of the request for the current block and, through length, the number of image
    // bytes in it; empty when no image byte is left.
    QByteArray buildBlockRequest(int& length) const;

protected:
    virtual quint16 startCommand() const { return StartCommand; }

    void prepare() override;
    void process() override;
    int* busyCounter() override;

    // Wider than the 16-bit block number on the wire, so that the block after the last one of
    // the largest image does not wrap onto block 0.
    int block = 0;
};
