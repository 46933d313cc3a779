/*
 * Reads and writes the general settings block for each firmware variant. Each variant is a Layout
 * constant made of a head, a packed-code-size flag and a tail. settingsFields lists the fields and
 * their offsets once and runs that list through either a blockio reader or writer, so reading and
 * writing share one set of positions. writeLayout first zeroes the variant's whole span, then the
 * writer fills in the fields that the layout carries.
 */
#include "devconfig.h"

#include "blockio.h"
#include "devicedefaults.h"

#include <cstring>

// Kazakh layouts neither pack offset 34 nor carry a machine number, because their tail ends in
// codeB; DevConfig54 is the one non-Kazakh layout without packing.
const DevConfig::Layout DevConfig54::layout = {Head::V54, false, Tail::Machine93};
const DevConfig::Layout DevConfig56::layout = {Head::V56, true, Tail::Machine93};
const DevConfig::Layout DevConfig56Kz::layout = {Head::V56, false, Tail::CodeB93};
const DevConfig::Layout DevConfig60::layout = {Head::V60, true, Tail::Machine93};
const DevConfig::Layout DevConfig60Kz::layout = {Head::V60, false, Tail::CodeB93};
const DevConfig::Layout DevConfig61::layout = {Head::V60, true, Tail::Machine128};
const DevConfig::Layout DevConfig61Kz::layout = {Head::V60, false, Tail::CodeB128};
const DevConfig::Layout DevConfig65::layout = {Head::V65, true, Tail::Machine128};

// Each code field receives at most its seven bytes of the password; a shorter password leaves the
// remaining bytes zero from the member initialisers.
DevConfig::DevConfig(BomTextConv* textConv) : conv(textConv)
{
    // Both code fields start as the device users' default password.
    const QByteArray code = DeviceDefaults::userPassword();
    std::memcpy(codeA, code.constData(), size_t(qMin<int>(code.size(), sizeof codeA)));
    std::memcpy(codeB, code.constData(), size_t(qMin<int>(code.size(), sizeof codeB)));
}

// The length is the tail's start plus its last field, 21 bytes of machine number or 7 of codeB;
// for example, Machine128 gives 128 + 21 = 149.
int DevConfig::blockLength(const Layout& layout)
{
    switch (layout.tail) {
    case Tail::Machine93:
        return 93 + 21;
    case Tail::CodeB93:
        return 93 + 7;
    case Tail::Machine128:
        return 128 + 21;
    case Tail::CodeB128:
        return 128 + 7;
    }
    return 0;
}

namespace {

// The general settings block, described once for reading and writing.
template <typename IO, typename Config>
void settingsFields(IO& io, Config& c, const DevConfig::Layout& l)
{
    using Head = DevConfig::Head;
    using Tail = DevConfig::Tail;
    io(0, c.headerWord);
    io(4, c.optionA);
    io(5, c.optionB);
    io(6, c.optionC);
    io(7, c.optionD);
    // V54 has no fields in bytes 8 to 15, so on read those members keep their current values, and
    // on write the bytes stay zero.
    if (l.head != Head::V54) {
        io(8, c.countryCode);
        io(14, c.markingFlags);
        io(15, c.optionE);
    }
    // wordA exists only from V60 on, and measuredUnit only in V65.
    if (l.head == Head::V60 || l.head == Head::V65)
        io(10, c.wordA);
    if (l.head == Head::V65)
        io(13, c.measuredUnit);

    io(16, c.valueA);
    io(20, c.valueB);
    io(24, c.valueC);
    io(28, c.valueD);
    io(32, c.defaultDepartment);
    io(33, c.departmentCount);
    if (l.packedCodeSize)
        io.nibbles(34, c.codeSize, c.bufferedInput);
    else
        io(34, c.codeSize);
    io(35, c.weightPrefix);
    io(36, c.printDensity);
    io(37, c.printerFlags);
    io(38, c.keyboardSensitivity);
    io(39, c.keySound);
    io(40, c.displayTimer);
    io(41, c.displayMode);
    io(42, c.printMask);
    io(44, c.maxPrice);
    io(60, c.maxDeposit);
    io(68, c.maxQuantity);
    io(76, c.tradeFlags);
    io(80, c.defaultCashier);
    io(82, c.wordB);
    io(84, c.paymentKinds);
    io(85, c.tradeModes);
    io(86, c.codeA);

    // With a 128-byte tail, bytes 93 to 100 hold valueE and two words, and the final field moves
    // from 93 to 128.
    int tail = 93;
    if (l.tail == Tail::Machine128 || l.tail == Tail::CodeB128) {
        io(93, c.valueE);
        io(97, c.wordC);
        io(99, c.wordD);
        tail = 128;
    }
    if (l.tail == Tail::Machine93 || l.tail == Tail::Machine128)
        io(tail, c.machineNumber);
    else
        io(tail, c.codeB);
}

} // namespace

void DevConfig::readLayout(const QByteArray& b, const Layout& l)
{
    blockio::Reader reader(b);
    settingsFields(reader, *this, l);
}

void DevConfig::writeLayout(QByteArray& b, const Layout& l) const
{
    // The block is written whole from offset 0; reserved runs become zero.
    blockio::writeZero(b, 0, blockLength(l));
    blockio::Writer writer(b);
    settingsFields(writer, *this, l);
}
