/*
 * VAT names and percent rates for Russian and Kazakh devices. Russian lookups choose one of two
 * six-entry tables by the document's year, while Kazakh lookups ignore the date.
 */
#include "bomvat.h"

namespace {

struct Rate {
    const char* name;
    double rate;
};

// Codes 3 and 4 carry the same percent as codes 1 and 2 and differ only in their names.
const Rate kRu2018[] = {
    {"Без НДС", 0.0}, {"НДС 10%", 10.0}, {"НДС 18%", 18.0}, {"НДС 10/110", 10.0}, {"НДС 18/118", 18.0}, {"НДС 0%", 0.0},
};
const Rate kRu2019[] = {
    {"Без НДС", 0.0}, {"НДС 10%", 10.0}, {"НДС 20%", 20.0}, {"НДС 10/110", 10.0}, {"НДС 20/120", 20.0}, {"НДС 0%", 0.0},
};
const Rate kKz[] = {{"НДС 0%", 0.0}, {"НДС 12%", 12.0}};

// A null date has year 0 and keeps the old rates.
const Rate* ruTable(const QDate& date)
{
    return date.year() >= 2019 ? kRu2019 : kRu2018;
}

} // namespace

int BomVatRu::count() const
{
    return 6;
}

// The bound of 6 fits both Russian tables, so an index that passes it always lies inside whichever
// table ruTable returns.
QString BomVatRu::name(uint index, const QDate& date) const
{
    return index < 6 ? QString::fromUtf8(ruTable(date)[index].name) : QString();
}

double BomVatRu::rate(uint index, const QDate& date) const
{
    return index < 6 ? ruTable(date)[index].rate : 0.0;
}

int BomVatKz::count() const
{
    return 2;
}

QString BomVatKz::name(uint index, const QDate&) const
{
    return index < 2 ? QString::fromUtf8(kKz[index].name) : QString();
}

double BomVatKz::rate(uint index, const QDate&) const
{
    return index < 2 ? kKz[index].rate : 0.0;
}
