#pragma once

#include <QString>
#include <QtGlobal>

// Amount texts of the configuration pages: written with a point and two decimals.

// A decimal number written with a point. A comma is taken as the point as well, since the
// editors accept the separator of the user's locale. False, value unchanged, for an empty
// text, anything that is not a number and infinities.
bool decimalFromText(const QString& text, double& value);
// The device form (ten-thousandths kept to hundredths) of an amount text; false, value
// unchanged, when the text is not a number or its device form does not fit.
bool amountFromText(const QString& text, qint64& value);
// A device amount as text: value / 100 in whole numbers, then / 100.0, two decimals.
QString amountText(qint64 value);
QString amountText(double value);
