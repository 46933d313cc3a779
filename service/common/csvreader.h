#pragma once

#include "qcsvsource.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <tuple>
#include <vector>

// The reader settings of every CSV file of the service utility: fields separated by ";",
// optionally in double quotes with doubled quotes inside, spaces (not tabs) trimmed around
// fields, lines that are empty or hold only blanks skipped (before the header too), numbers
// beyond their type an error. Every format error leaves the reader as an exception derived
// from io::error::base that carries the file name, the line and, for a field, the column
// name and its content.
template <unsigned ColumnCount>
using CsvReader = io::CSVReader<ColumnCount, io::trim_chars<' '>, io::double_quote_escape<';', '"'>,
                                io::throw_on_overflow, io::empty_line_comment>;

// A reader over the whole data (UTF-8); fileName appears only in its error reports.
template <unsigned ColumnCount>
std::unique_ptr<CsvReader<ColumnCount>> openCsv(const QString& fileName, const QByteArray& data)
{
    return std::make_unique<CsvReader<ColumnCount>>(fileName.toUtf8().toStdString(),
                                                    std::unique_ptr<io::ByteSourceBase>(new QCsvSource(data)));
}

// Reads the header line: every named column once, in any order, compared exactly; other
// columns are ignored. A header error names its line too.
template <unsigned ColumnCount, class... Names>
void readCsvHeader(CsvReader<ColumnCount>& reader, Names... names)
{
    try {
        reader.read_header(io::ignore_extra_column, names...);
    } catch (io::error::with_file_line& error) {
        error.set_file_line(int(reader.get_file_line()));
        throw;
    }
}

// Every data row of the named columns, read whole before anything is handed back: a file
// with a malformed line anywhere gives an exception and no rows, never a part of the file.
// Texts read as std::string (UTF-8), numbers as int or double.
template <class... Fields, class... Names>
std::vector<std::tuple<Fields...>> readCsvRows(const QString& fileName, const QByteArray& data, Names... names)
{
    constexpr unsigned count = sizeof...(Fields);
    static_assert(sizeof...(Names) == count, "one column name per field");
    auto reader = openCsv<count>(fileName, data);
    readCsvHeader(*reader, names...);
    std::vector<std::tuple<Fields...>> rows;
    std::tuple<Fields...> row;
    while (std::apply([&reader](auto&... fields) { return reader->read_row(fields...); }, row))
        rows.push_back(row);
    return rows;
}

// A file whose text does not decode (decodeTextFile) is refused like a malformed line: as a
// CSV format error whose message is the refusal's text, naming the line.
class CsvTextError : public io::error::base
{
public:
    explicit CsvTextError(const QString& text);
    void format_error_message() const override;

private:
    QByteArray text;
};

// A CSV text value: enclosed in double quotes, inner double quotes doubled; ";", CR and LF
// stay as they are inside the quotes.
QString csvQuote(const QString& value);
