#pragma once

#include <QStringList>

// Payment kind names in the device's order (bit i of the allowed-kinds byte).
class BomPayment
{
public:
    virtual ~BomPayment() = default;
    virtual QStringList names() const = 0;
};

class BomPaymentRu : public BomPayment
{
public:
    QStringList names() const override;
};

class BomPaymentKz : public BomPayment
{
public:
    QStringList names() const override;
};
