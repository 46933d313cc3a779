/*
 * Wraps a text-decoding refusal as a CSV error and quotes values for CSV output.
 */
#include "csvreader.h"

#include <cstdio>

CsvTextError::CsvTextError(const QString& message) : text(message.toUtf8()) {}

void CsvTextError::format_error_message() const
{
    // A message longer than the buffer is cut short to fit it.
    std::snprintf(error_message_buffer, sizeof(error_message_buffer), "%s", text.constData());
}

QString csvQuote(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""), Qt::CaseSensitive);
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
