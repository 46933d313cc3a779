/*
 * Builds the list of tax-system names and their bit codes once, in the constructor, from the
 * device's configuration. The editor and the display both look values up in the codes list,
 * position by position.
 */
#include "taxcodeitemdelegate.h"

#include "model/bomconfigfactory.h"

#include <QComboBox>

namespace {
// Bit 3 (ЕНВД / ЕЗН) is never offered for a department.
constexpr quint8 kOfferedTaxSystems = 0x37;
} // namespace

TaxcodeItemDelegate::TaxcodeItemDelegate(int major, int minor, int build, int country, int ffdVersion,
                                         quint8 taxSystems, QObject* parent)
    : ChoiceItemDelegate(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    // Position 0 is always "none", with code 0.
    names << QStringLiteral("НЕ УСТАНОВЛЕНО");
    codes << 0;
    const int count = config->taxcode->count();
    // Bits beyond the configuration's count, or beyond the eight bits of taxSystems, are skipped.
    for (int bit = 0; bit < count && bit < 8; ++bit) {
        const int code = 1 << bit;
        // A bit is offered only when the device has it and it is in kOfferedTaxSystems: taxSystems
        // 0x0C gives only code 4, since 8 is not offered.
        if ((taxSystems & code) && (kOfferedTaxSystems & code)) {
            names << config->taxcode->name(uint(bit));
            codes << code;
        }
    }
}

TaxcodeItemDelegate::~TaxcodeItemDelegate() = default;

void TaxcodeItemDelegate::addItems(QComboBox* combo) const
{
    combo->addItems(names);
}

int TaxcodeItemDelegate::positionOf(const QComboBox* combo, const QVariant& value) const
{
    Q_UNUSED(combo)
    return qMax(0, codes.indexOf(value.toInt()));
}

QVariant TaxcodeItemDelegate::valueAt(const QComboBox* combo, int position) const
{
    Q_UNUSED(combo)
    return position < codes.size() ? QVariant(codes.at(position)) : QVariant();
}

QString TaxcodeItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    Q_UNUSED(locale)
    return names.at(qMax(0, codes.indexOf(value.toInt())));
}
