/*
 * Chooses the shifts from firstShift up to lastShift for the shared shift-document flow. It starts
 * only at a shift whose number equals firstShift exactly, then keeps going while the next shift's
 * number does not pass lastShift.
 */
#include "cmdget.h"

#include "model/bomshift.h"

#include <algorithm>

CmdGet::CmdGet(const QString& address, const QString& serial, const QString& output, int first, int last, bool detail,
               bool proxy, QObject* parent)
    : CmdShiftDocuments(address, serial, output, detail, proxy, parent), firstShift(first), lastShift(last)
{
}

bool CmdGet::chooseStart()
{
    std::sort(shiftList.begin(), shiftList.end(), ascending);
    currentShift = std::find_if(shiftList.begin(), shiftList.end(),
                                [this](const QSharedPointer<BomShift>& s) { return s->number() == firstShift; });
    return currentShift != shiftList.end();
}

bool CmdGet::advance()
{
    // Example with shifts 4 to 9, first 5 and last 7: shifts 5, 6 and 7 are fetched and 8 stops
    // it; a last below first fetches only the first shift.
    ++currentShift;
    // A last number of -1 is the largest unsigned value: every shift from the first upwards.
    return currentShift != shiftList.end() && quint32(lastShift) >= quint32((*currentShift)->number());
}
