#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class BomAgent;
class BomClient;

// The CSV files of the agents and clients directories. Written in UTF-8 with a byte-order
// mark and CR LF line ends, every text quoted; read in UTF-8 or Windows-1251 with the shared
// CSV reader, the columns found by name in any order and case.

// A data row read from a file: table column -> value, ready for an insert.
using DirectoryRow = QVariantMap;

// The whole file as the reader takes it: decoded whole (decodeTextFile), every character up
// to the blank except line feed turned into a blank, as UTF-8. A file that cannot be
// decoded whole throws CsvTextError, naming its line.
QByteArray directoryCsvText(const QByteArray& file);

// The fields of the first line that is not blank, split at ";" and trimmed of blanks.
QStringList csvHeaderFields(const QByteArray& text);

// For each wanted name, the first header field that equals it ignoring case, as the file
// spells it; a null text where the header lacks it.
QStringList matchCsvColumns(const QStringList& header, const QStringList& names);

QString agentsCsvHeader();
QString agentCsvLine(const BomAgent& agent);
QString clientsCsvHeader();
QString clientCsvLine(const BomClient& client);

// The file's bytes: mark, header line and data lines, each ended by CR LF.
QByteArray directoryCsvFile(const QString& header, const QStringList& lines);

// Read every data row of a file (bytes as stored). False when a required column is missing;
// a malformed row, or text that does not decode, throws the CSV library's io::error::base. Nothing is returned unless
// the whole file reads.
bool readAgentsCsv(const QString& fileName, const QByteArray& file, QList<DirectoryRow>* rows);
bool readClientsCsv(const QString& fileName, const QByteArray& file, QList<DirectoryRow>* rows);
