#pragma once

#include <QDate>
#include <QString>

// VAT rates by the device's VAT code counted from 0; the date is that of the document the
// rate applies to (the Russian standard rate changed with 2019).
class BomVat
{
public:
    virtual ~BomVat() = default;
    virtual int count() const = 0;
    // Empty for an index of count() or more.
    virtual QString name(uint index, const QDate& date) const = 0;
    // Percent; 0.0 for an index of count() or more.
    virtual double rate(uint index, const QDate& date) const = 0;
};

class BomVatRu : public BomVat
{
public:
    int count() const override;
    QString name(uint index, const QDate& date) const override;
    double rate(uint index, const QDate& date) const override;
};

class BomVatKz : public BomVat
{
public:
    int count() const override;
    QString name(uint index, const QDate& date) const override;
    double rate(uint index, const QDate& date) const override;
};
