/*
 * Writes and reads the agents and clients directory CSV files. Writing goes line by line:
 * agentCsvLine and clientCsvLine quote every text field, and directoryCsvFile adds the byte-order
 * mark, the header and the CR LF ends. Reading runs the bytes through directoryCsvText, finds the
 * header's spellings of the wanted names with csvHeaderFields and matchCsvColumns, and asks the
 * shared reader for just those columns. Each parsed row becomes a DirectoryRow keyed by table
 * column. A thrown error leaves the caller's list untouched.
 */
#include "directorycsv.h"

#include "common/csvreader.h"
#include "common/textdecoding.h"
#include "store/bomagent.h"
#include "store/bomclient.h"

#include <string>

namespace {

QString textOf(const QVariant& value)
{
    // Null values are written as empty fields.
    return value.isNull() ? QString() : value.toString();
}

QString quotedLine(const QVariantList& values)
{
    QStringList fields;
    for (const QVariant& value : values)
        fields << csvQuote(textOf(value));
    return fields.join(QLatin1Char(';'));
}

QString fromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// The header names of the agents file. The first is the type and the next ten are the text
// columns; only the last, s_inn, may be missing from a file read back.
const QStringList& agentColumns()
{
    static const QStringList names{
        QStringLiteral("agent"),    QStringLiteral("op_name"),  QStringLiteral("op_inn"),   QStringLiteral("op_addr"),
        QStringLiteral("op_phone"), QStringLiteral("pr_phone"), QStringLiteral("pa_phone"), QStringLiteral("pa_action"),
        QStringLiteral("s_name"),   QStringLiteral("s_phone"),  QStringLiteral("s_inn"),
    };
    return names;
}

// The agents table's text columns in the order of the file's text columns.
const char* const agentTextColumns[] = {"name_op",  "inn_op",    "address_op", "phone_trop", "phone_prop",
                                        "phone_pa", "action_pa", "name_ship",  "phone_ship", "inn_ship"};

// Builds one table row from a parsed tuple: element 0 is the type, and element I+1 goes to
// agentTextColumns[I]. With nine texts, as in a file without s_inn, the sequence stops at index 8,
// so inn_ship is left out of the row.
template <class Tuple, std::size_t... I>
DirectoryRow agentRow(const Tuple& fields, std::index_sequence<I...>)
{
    DirectoryRow row;
    // The file holds the type plus one; a 64-bit sum keeps the lowest integer from wrapping.
    row.insert(QStringLiteral("agent_type"), qint64(std::get<0>(fields)) - 1);
    ((row.insert(QLatin1String(agentTextColumns[I]), fromStd(std::get<I + 1>(fields)))), ...);
    return row;
}

template <class... Texts, class Names>
QList<DirectoryRow> readAgentRows(const QString& fileName, const QByteArray& text, const Names& names)
{
    // std::apply unpacks the tuple of header names into readCsvRows' trailing arguments. The
    // reader then parses the int type column followed by one std::string per text column.
    const auto rows =
        std::apply([&](const auto&... name) { return readCsvRows<int, Texts...>(fileName, text, name...); }, names);
    QList<DirectoryRow> result;
    result.reserve(int(rows.size()));
    for (const auto& fields : rows)
        result.append(agentRow(fields, std::index_sequence_for<Texts...>()));
    return result;
}

// Gives the first N header spellings as std::string, in a tuple for std::apply. N must not exceed
// the list's length.
template <std::size_t... I>
auto columnNames(const QStringList& columns, std::index_sequence<I...>)
{
    return std::make_tuple(columns.at(int(I)).toStdString()...);
}

} // namespace

QByteArray directoryCsvText(const QByteArray& file)
{
    DecodedText decoded = decodeTextFile(file);
    if (!decoded.ok())
        throw CsvTextError(decoded.error);
    // Every control character except line feed becomes a blank, including the CR of each CR LF
    // line end.
    blankControlCharacters(decoded.utf8);
    return decoded.utf8;
}

QStringList csvHeaderFields(const QByteArray& text)
{
    // Blank lines before the header are skipped. A text with no non-blank line gives an empty
    // list, which then matches no column.
    for (const QByteArray& line : text.split('\n')) {
        const QString header = QString::fromUtf8(line);
        if (header.trimmed().isEmpty())
            continue;
        QStringList fields = header.split(QLatin1Char(';'));
        for (QString& field : fields)
            field = field.trimmed();
        return fields;
    }
    return {};
}

// Gives one entry per wanted name, in the wanted order, so callers index the result by position.
// For example, header Name;INN;x with names name, inn, contacts gives Name, INN and a null text.
QStringList matchCsvColumns(const QStringList& header, const QStringList& names)
{
    QStringList found;
    for (const QString& name : names) {
        QString match;
        for (const QString& field : header) {
            if (field.compare(name, Qt::CaseInsensitive) == 0) {
                match = field;
                break;
            }
        }
        found << match;
    }
    return found;
}

QString agentsCsvHeader()
{
    return agentColumns().join(QLatin1Char(';'));
}

QString agentCsvLine(const BomAgent& agent)
{
    // The type is written plus one, so a file never holds the 0 that an empty field reads as.
    return QString::number(agent.agentType().toLongLong() + 1) + QLatin1Char(';')
           + quotedLine({agent.name(), agent.inn(), agent.address(), agent.phone(), agent.phonePaymOp(),
                         agent.phonePaymAgent(), agent.actionPaymAgent(), agent.shipName(), agent.shipPhone(),
                         agent.shipInn()});
}

QString clientsCsvHeader()
{
    return QStringLiteral("name;inn;contacts");
}

QString clientCsvLine(const BomClient& client)
{
    return quotedLine({client.name(), client.inn(), client.contacts()});
}

QByteArray directoryCsvFile(const QString& header, const QStringList& lines)
{
    // The UTF-8 byte-order mark.
    QByteArray data("\xEF\xBB\xBF");
    data += header.toUtf8() + "\r\n";
    for (const QString& line : lines)
        data += line.toUtf8() + "\r\n";
    return data;
}

bool readAgentsCsv(const QString& fileName, const QByteArray& file, QList<DirectoryRow>* rows)
{
    const QByteArray text = directoryCsvText(file);
    const QStringList columns = matchCsvColumns(csvHeaderFields(text), agentColumns());
    // The type column and the nine text columns through s_phone are required. A missing one
    // rejects the file before any row is read.
    for (int i = 0; i < 10; ++i)
        if (columns.at(i).isNull())
            return false;
    using S = std::string;
    // Whether the optional eleventh column is present decides how many text columns the reader is
    // asked for.
    if (columns.at(10).isNull())
        *rows = readAgentRows<S, S, S, S, S, S, S, S, S>(fileName, text,
                                                         columnNames(columns, std::make_index_sequence<10>()));
    else
        *rows = readAgentRows<S, S, S, S, S, S, S, S, S, S>(fileName, text,
                                                            columnNames(columns, std::make_index_sequence<11>()));
    return true;
}

bool readClientsCsv(const QString& fileName, const QByteArray& file, QList<DirectoryRow>* rows)
{
    const QByteArray text = directoryCsvText(file);
    const QStringList columns = matchCsvColumns(
        csvHeaderFields(text), {QStringLiteral("name"), QStringLiteral("inn"), QStringLiteral("contacts")});
    // All three columns are required.
    if (columns.contains(QString()))
        return false;
    const auto read = readCsvRows<std::string, std::string, std::string>(
        fileName, text, columns.at(0).toStdString(), columns.at(1).toStdString(), columns.at(2).toStdString());
    // The list is cleared only after the whole file has parsed, so a thrown error leaves the
    // caller's rows as they were.
    rows->clear();
    for (const auto& [name, inn, contacts] : read)
        rows->append({{QStringLiteral("name"), fromStd(name)},
                      {QStringLiteral("inn"), fromStd(inn)},
                      {QStringLiteral("contacts"), fromStd(contacts)}});
    return true;
}
