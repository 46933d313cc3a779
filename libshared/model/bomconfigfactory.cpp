/*
 * Builds a BomConfig bundle from a device's firmware numbers and country. create() copies the
 * numbers into the bundle and fills each strategy slot with a fresh object chosen by country,
 * minor or build. The two helpers cover the choices that need more than one test.
 */
#include "bomconfigfactory.h"

#include "inncheck.h"

namespace {

// In the Kazakh branch build plays no part. In the Russian branch minor picks the range first, and
// build splits minors 60 to 63 and minor 64. Example: minor 63 with build 103 passes "<= 101",
// stops at "<= 104" and gets BomUiConfig63_102Ru. Any Russian minor of 65 or more gets
// BomUiConfig65.
std::shared_ptr<BomUiConfig> uiConfigFor(int minor, int build, bool kz)
{
    if (kz) {
        if (minor >= 60)
            return std::make_shared<BomUiConfig60Kz>();
        return std::make_shared<BomUiConfigKz>();
    }
    if (minor <= 55)
        return std::make_shared<BomUiConfig54Ru>();
    if (minor == 56)
        return std::make_shared<BomUiConfig56Ru>();
    if (minor <= 58)
        return std::make_shared<BomUiConfig57Ru>();
    if (minor == 59)
        return std::make_shared<BomUiConfig59Ru>();
    if (minor <= 63) {
        if (build <= 101)
            return std::make_shared<BomUiConfig60Ru>();
        if (build <= 104)
            return std::make_shared<BomUiConfig63_102Ru>();
        return std::make_shared<BomUiConfig63_105Ru>();
    }
    if (minor == 64) {
        if (build <= 202)
            return std::make_shared<BomUiConfig64Ru>();
        if (build <= 210)
            return std::make_shared<BomUiConfig64_203Ru>();
        return std::make_shared<BomUiConfig64_211Ru>();
    }
    return std::make_shared<BomUiConfig65>();
}

// Only build decides here, whatever the minor or country. Example: build 70 fails "<= 66", passes
// "<= 76" and gets BomPrintMask5767.
std::shared_ptr<BomPrintMask> printMaskFor(int build)
{
    if (build <= 66)
        return std::make_shared<BomPrintMaskLegacy>();
    if (build <= 76)
        return std::make_shared<BomPrintMask5767>();
    return std::make_shared<BomPrintMask5977>();
}

} // namespace

BomConfigFactory* BomConfigFactory::instance()
{
    // Created on the first call and never deleted. A function-local static is initialised once,
    // even when the first calls come from several threads.
    static BomConfigFactory* factory = new BomConfigFactory();
    return factory;
}

std::unique_ptr<BomConfig> BomConfigFactory::create(int major, int minor, int build, int country, int ffdVersion) const
{
    auto c = std::make_unique<BomConfig>();
    c->major = major;
    c->minor = minor;
    c->build = build;
    c->country = country;
    c->ffdVersion = ffdVersion;

    // Only country 1 counts as Kazakh, and every other value takes the Russian strategies. major
    // and ffdVersion are stored but never consulted.
    const bool kz = country == 1;
    c->innCheck = kz ? checkInnKz : checkInnRu;
    if (kz)
        c->textConv = std::make_shared<BomTextConvKz>();
    else
        c->textConv = std::make_shared<BomTextConvRu>();
    if (kz)
        c->vat = std::make_shared<BomVatKz>();
    else
        c->vat = std::make_shared<BomVatRu>();
    // The 2048-byte shift record starts at minor 56. Minor 55 and below read the 512-byte form.
    if (minor > 55)
        c->shift = std::make_shared<BomShift56>();
    else
        c->shift = std::make_shared<BomShiftLegacy>();
    if (kz)
        c->payment = std::make_shared<BomPaymentKz>();
    else
        c->payment = std::make_shared<BomPaymentRu>();
    if (kz)
        c->taxcode = std::make_shared<BomTaxcodeKz>();
    else
        c->taxcode = std::make_shared<BomTaxcodeRu>();
    c->uiConfig = uiConfigFor(minor, build, kz);
    c->printMask = printMaskFor(build);
    if (minor >= 64)
        c->fdExtMode = std::make_shared<BomFdExtMode64>();
    else
        c->fdExtMode = std::make_shared<BomFdExtModeLegacy>();
    return c;
}
