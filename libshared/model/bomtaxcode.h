#pragma once

#include <QString>
#include <QStringList>

// Tax-system names; index i is bit i of the registration data's tax-system byte.
class BomTaxcode
{
public:
    virtual ~BomTaxcode() = default;
    virtual int count() const = 0;
    // Empty for an index of count() or more.
    virtual QString name(uint index) const = 0;
};

class BomTaxcodeRu : public BomTaxcode
{
public:
    int count() const override;
    QString name(uint index) const override;
};

class BomTaxcodeKz : public BomTaxcode
{
public:
    int count() const override;
    QString name(uint index) const override;
};
