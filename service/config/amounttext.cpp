/*
 * Converts between amount texts and numbers, reading with the C locale and writing with two
 * decimals.
 */
#include "amounttext.h"

#include "model/amount.h"

#include <QLocale>

#include <cmath>

bool decimalFromText(const QString& text, double& value)
{
    QString t = text.trimmed();
    // A trimmed text with a comma, such as " 12,5 ", becomes "12.5" before parsing with the C
    // locale.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool amountFromText(const QString& text, qint64& value)
{
    double v = 0;
    // When the text does not parse, toDeviceAmount is never called, and value stays unchanged.
    return decimalFromText(text, v) && toDeviceAmount(v, value);
}

QString amountText(qint64 value)
{
    return amountText(fromDeviceAmount(value));
}

QString amountText(double value)
{
    // With 'f' and two decimals, 12.5 becomes "12.50" and 3 becomes "3.00".
    return QString::number(value, 'f', 2);
}
