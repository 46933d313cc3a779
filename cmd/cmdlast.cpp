#include "cmdlast.h"

#include "model/bomshift.h"

#include <algorithm>

CmdLast::CmdLast(const QString& address, const QString& serial, const QString& output, int count, bool detail,
                 bool proxy, QObject* parent)
    : CmdShiftDocuments(address, serial, output, detail, proxy, parent), shiftCount(count)
{
}

bool CmdLast::chooseStart()
{
    std::sort(shiftList.begin(), shiftList.end(),
              [](const QSharedPointer<BomShift>& a, const QSharedPointer<BomShift>& b) { return ascending(b, a); });
    currentShift = shiftList.begin();
    return currentShift != shiftList.end();
}

bool CmdLast::advance()
{
    // A count that is already negative never reaches 0 (every shift is fetched); it is left
    // as it is so that it cannot run past the smallest int. A count of 0 goes negative too.
    if (shiftCount >= 0)
        --shiftCount;
    ++currentShift;
    return currentShift != shiftList.end() && shiftCount != 0;
}
