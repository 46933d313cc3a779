#pragma once

#include <QtGlobal>

// Money and quantities as the device keeps them: ten-thousandths of a unit of which only
// the hundredths are used.

// The value in hundredths, cut toward zero after adding 0.1 so that binary fractions such
// as 12.34 * 100 = 1233.9999 still give 1234. False, out unchanged, when the value is not
// finite or its hundredths are not strictly between lo and hi (converting a double outside
// the integer's range is undefined, so the range is checked first).
bool toHundredths(double value, double lo, double hi, qint64& out);
// The device form: the hundredths times 100. False, out unchanged, when it does not fit.
bool toDeviceAmount(double value, qint64& out);
// The device form as an amount: value / 100 in whole numbers, then / 100.0.
double fromDeviceAmount(qint64 value);
// The value rounded half away from zero to `decimals` decimals (0 to 6), as its decimal text
// reads: a value within a few units of its last place of a tie counts as the tie, since the
// text 2.675 is held as 2.67499999999999982 and a reader's parsing may land a unit further
// off; it rounds to 2.68. The result is the double nearest the rounded decimal. Values that
// are not finite, or too large to carry those decimals, come back as they are.
double roundHalfAway(double value, int decimals);
