#include "csvreader.h"

QString csvQuote(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""), Qt::CaseSensitive);
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
