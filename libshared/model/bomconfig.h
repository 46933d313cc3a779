#pragma once

#include "bomfdextmode.h"
#include "bompayment.h"
#include "bomprintmask.h"
#include "bomshift.h"
#include "bomtaxcode.h"
#include "bomtextconv.h"
#include "bomuiconfig.h"
#include "bomvat.h"

#include <functional>
#include <memory>

// The per-device bundle of strategies. Every window, page and command that depends on the
// device model asks its own bundle instead of testing firmware versions itself.
class BomConfig
{
public:
    int major = 0;
    int minor = 0;
    int build = 0;
    int country = 0;    // 1 Kazakhstan, any other value Russia
    int ffdVersion = 0; // carried for the users; no choice depends on it

    std::shared_ptr<BomShift> shift; // empty record, the prototype of every read record
    std::shared_ptr<BomPayment> payment;
    std::shared_ptr<BomPrintMask> printMask;
    std::shared_ptr<BomVat> vat;
    std::shared_ptr<BomTaxcode> taxcode;
    std::shared_ptr<BomUiConfig> uiConfig;
    std::shared_ptr<BomTextConv> textConv;
    std::shared_ptr<BomFdExtMode> fdExtMode;
    std::function<bool(const char* number, bool allowEmpty)> innCheck;
};
