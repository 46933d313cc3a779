#pragma once

#include <QStringList>

// Receipt print options; name i is bit i of the device's print-option mask.
class BomPrintMask
{
public:
    virtual ~BomPrintMask() = default;
    virtual QStringList names() const = 0;
};

// Builds 66 and below.
class BomPrintMaskLegacy : public BomPrintMask
{
public:
    QStringList names() const override;
};

// Builds 67 to 76: the logo option.
class BomPrintMask5767 : public BomPrintMask
{
public:
    QStringList names() const override;
};

// Builds 77 and above: accumulated total and excise.
class BomPrintMask5977 : public BomPrintMask
{
public:
    QStringList names() const override;
};
