#pragma once

#include "netquery.h"

#include <QDateTime>

// Sets the device clock (command 18) to a moment, sent as seconds since the epoch in UTC.
// A busy answer is final.
class NetQuerySetDateTime : public NetQuery
{
public:
    static constexpr quint16 Command = 18;

    explicit NetQuerySetDateTime(const QDateTime& dateTime, QObject* parent = nullptr);

protected:
    void prepare() override;
    void process() override;

private:
    QDateTime dateTime;
};
