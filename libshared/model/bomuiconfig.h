/*
 * Feature switches the service utility offers per firmware model group. The base class answers
 * false for every control and leaves only the taxpayer label abstract. BomUiConfigSet turns a
 * compile-time bit mask into the fourteen answers, so each model class is just a mask plus a
 * Kazakh flag. The bomui masks mostly build on earlier ones, a later group adding bits, though
 * Ru59 starts afresh and the Kazakh masks form their own chain.
 */
#pragma once

#include <QString>
#include <QtGlobal>

// Which controls the service utility offers for a firmware model group.
class BomUiConfig
{
public:
    virtual ~BomUiConfig() = default;

    // False by default, so a subclass that overrides only some getters still hides every other
    // control.
    virtual bool hasOkved() const { return false; }
    virtual bool hasScannerBufferedInput() const { return false; }
    virtual bool hasMarking() const { return false; }
    virtual bool hasGoodsUnit() const { return false; }
    virtual bool hasGoodsUnitCode() const { return false; }
    virtual bool hasExcise() const { return false; }
    virtual bool hasCountry() const { return false; }
    virtual bool canRepairGoods() const { return false; }
    virtual bool canCloseShift() const { return false; }
    virtual bool canCloseArchive() const { return false; }
    virtual bool canSetDateTime() const { return false; }
    virtual bool hasReceiptQrCode() const { return false; }
    virtual bool hasOismSettings() const { return false; }
    virtual bool hasShortReceipt() const { return false; }
    // The word for the taxpayer number: "ИНН" or "ИИН/БИН".
    virtual QString taxpayerIdLabel() const = 0;

    // One bit per control, in the same order as the has/can getters above; BomUiConfigSet tests
    // bit k for getter k.
    enum Switch : quint32 {
        Okved = 1u << 0,
        ScannerBufferedInput = 1u << 1,
        Marking = 1u << 2,
        GoodsUnit = 1u << 3,
        GoodsUnitCode = 1u << 4,
        Excise = 1u << 5,
        Country = 1u << 6,
        RepairGoods = 1u << 7,
        CloseShift = 1u << 8,
        CloseArchive = 1u << 9,
        SetDateTime = 1u << 10,
        ReceiptQrCode = 1u << 11,
        OismSettings = 1u << 12,
        ShortReceipt = 1u << 13,
    };
};

// A model group as its set of switches.
template <quint32 S, bool Kazakh>
class BomUiConfigSet : public BomUiConfig
{
public:
    // A nonzero masked result converts to true; since S is a template constant, each answer is
    // fixed for the whole class.
    bool hasOkved() const override { return S & Okved; }
    bool hasScannerBufferedInput() const override { return S & ScannerBufferedInput; }
    bool hasMarking() const override { return S & Marking; }
    bool hasGoodsUnit() const override { return S & GoodsUnit; }
    bool hasGoodsUnitCode() const override { return S & GoodsUnitCode; }
    bool hasExcise() const override { return S & Excise; }
    bool hasCountry() const override { return S & Country; }
    bool canRepairGoods() const override { return S & RepairGoods; }
    bool canCloseShift() const override { return S & CloseShift; }
    bool canCloseArchive() const override { return S & CloseArchive; }
    bool canSetDateTime() const override { return S & SetDateTime; }
    bool hasReceiptQrCode() const override { return S & ReceiptQrCode; }
    bool hasOismSettings() const override { return S & OismSettings; }
    bool hasShortReceipt() const override { return S & ShortReceipt; }
    QString taxpayerIdLabel() const override
    {
        return Kazakh ? QString::fromUtf8("ИИН/БИН") : QString::fromUtf8("ИНН");
    }
};

namespace bomui {
using S = BomUiConfig::Switch;
// Example: bits 1, 2 and 7 are set, so the mask is 2 + 4 + 128 = 134.
constexpr quint32 Ru56 = S::ScannerBufferedInput | S::Marking | S::RepairGoods;
constexpr quint32 Ru57 = Ru56 | S::GoodsUnit;
// Built anew rather than from Ru57: RepairGoods is dropped, while Excise, CloseShift and
// SetDateTime are added.
constexpr quint32 Ru59 =
    S::ScannerBufferedInput | S::Marking | S::GoodsUnit | S::Excise | S::CloseShift | S::SetDateTime;
constexpr quint32 Ru60 = Ru59 | S::ReceiptQrCode;
// Two branches grow from Ru60: the Ru63 masks add ShortReceipt and then CloseArchive; Ru64 adds
// GoodsUnitCode, Country and OismSettings, and its later masks repeat the same two additions.
constexpr quint32 Ru63_102 = Ru60 | S::ShortReceipt;
constexpr quint32 Ru63_105 = Ru63_102 | S::CloseArchive;
constexpr quint32 Ru64 = Ru60 | S::GoodsUnitCode | S::Country | S::OismSettings;
constexpr quint32 Ru64_203 = Ru64 | S::ShortReceipt;
constexpr quint32 Ru64_211 = Ru64_203 | S::CloseArchive;
// The Kazakh masks share no base with the Russian chain, and Okved appears only here.
constexpr quint32 Kz = S::Okved | S::GoodsUnit | S::RepairGoods;
constexpr quint32 Kz60 = Kz | S::CloseShift | S::SetDateTime | S::ReceiptQrCode;
} // namespace bomui

// Group 54 offers goods repair and no other control.
class BomUiConfig54Ru : public BomUiConfigSet<BomUiConfig::RepairGoods, false>
{
};
class BomUiConfig56Ru : public BomUiConfigSet<bomui::Ru56, false>
{
};
class BomUiConfig57Ru : public BomUiConfigSet<bomui::Ru57, false>
{
};
class BomUiConfig59Ru : public BomUiConfigSet<bomui::Ru59, false>
{
};
class BomUiConfig60Ru : public BomUiConfigSet<bomui::Ru60, false>
{
};
class BomUiConfig63_102Ru : public BomUiConfigSet<bomui::Ru63_102, false>
{
};
class BomUiConfig63_105Ru : public BomUiConfigSet<bomui::Ru63_105, false>
{
};
class BomUiConfig64Ru : public BomUiConfigSet<bomui::Ru64, false>
{
};
class BomUiConfig64_203Ru : public BomUiConfigSet<bomui::Ru64_203, false>
{
};
class BomUiConfig64_211Ru : public BomUiConfigSet<bomui::Ru64_211, false>
{
};
// BomUiConfig65 uses exactly the mask of BomUiConfig64_211Ru.
class BomUiConfig65 : public BomUiConfigSet<bomui::Ru64_211, false>
{
};
// Both Kazakh classes pass true, which switches the taxpayer label to the Kazakh wording.
class BomUiConfigKz : public BomUiConfigSet<bomui::Kz, true>
{
};
class BomUiConfig60Kz : public BomUiConfigSet<bomui::Kz60, true>
{
};
