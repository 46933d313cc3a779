#pragma once

#include "netquery.h"

// Closes the fiscal archive of the fiscal drive (command 109). Same body as closing the
// shift; a busy answer is final.
class NetQueryCloseArchive : public NetQuery
{
public:
    static constexpr quint16 Command = 109;

    NetQueryCloseArchive(quint16 userId, bool force, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;

private:
    int userId;
    bool force;
};
