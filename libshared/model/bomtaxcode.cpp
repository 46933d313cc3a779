/*
 * Tax-system names for the Russian and Kazakh variants, each held in one function-local static
 * list built on first call; count() returns that list's length and name() reads it through pick().
 */
#include "bomtaxcode.h"

namespace {

// An index equal to the list's size or larger yields an empty string; casting the size to uint
// lets one comparison cover this.
QString pick(const QStringList& names, uint index)
{
    return index < uint(names.size()) ? names.at(int(index)) : QString();
}

const QStringList& ruNames()
{
    static const QStringList names = {
        QString::fromUtf8("ОСН"),  QString::fromUtf8("УСН доход"), QString::fromUtf8("УСН доход-расход"),
        QString::fromUtf8("ЕНВД"), QString::fromUtf8("ЕСХН"),      QString::fromUtf8("Патент"),
    };
    return names;
}

const QStringList& kzNames()
{
    static const QStringList names = {
        QString::fromUtf8("ОУР"),
        QString::fromUtf8("Упрощёнка"),
        QString::fromUtf8("Патент"),
        QString::fromUtf8("ЕЗН"),
    };
    return names;
}

} // namespace

int BomTaxcodeRu::count() const
{
    return ruNames().size();
}
QString BomTaxcodeRu::name(uint index) const
{
    return pick(ruNames(), index);
}
int BomTaxcodeKz::count() const
{
    return kzNames().size();
}
QString BomTaxcodeKz::name(uint index) const
{
    return pick(kzNames(), index);
}
