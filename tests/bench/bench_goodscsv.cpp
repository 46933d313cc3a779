// Loading a goods file of 100,000 rows into the goods table as the goods window does it
// (read, encoding check, header match, every row parsed and inserted in one transaction),
// against reading the same file with the bare CSV library and nothing else. The gap is what
// decoding and the database add to the parse.
#include "database.h"
#include "goodscsv.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr int Rows = 100000;
// The ratio is a release-build figure; under the sanitizers one round keeps the run brief.
#if defined(__SANITIZE_ADDRESS__)
constexpr int Rounds = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int Rounds = 1;
#else
constexpr int Rounds = 5;
#endif
#else
constexpr int Rounds = 5;
#endif
constexpr qint64 DeviceId = 1;

const std::initializer_list<goods::CsvColumn> Columns = {
    goods::CsvColumn::Name,  goods::CsvColumn::Intcode, goods::CsvColumn::Barcode, goods::CsvColumn::Price,
    goods::CsvColumn::Dept,  goods::CsvColumn::Tag,     goods::CsvColumn::Unit,    goods::CsvColumn::UnitId,
    goods::CsvColumn::Excise, goods::CsvColumn::Country};

struct Bench {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("goods.csv"));

    Bench()
    {
        QList<goods::GoodsRow> rows;
        rows.reserve(Rows);
        for (int i = 1; i <= Rows; ++i) {
            goods::GoodsRow row;
            row.intcode = QString::number(i);
            row.name = QStringLiteral("Товар номер %1").arg(i);
            row.barcode = QString::number(4600000000000LL + i);
            row.price = 100 + i % 1000 + 0.5;
            row.deptId = 1 + i % 16;
            row.goodsTag = 1;
            row.unitId = 796;
            row.country = 643;
            rows.append(row);
        }
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(goods::goodsCsvText(rows, QLocale(QLocale::Russian, QLocale::Russia)));
        velmora::db::init(dir.filePath(QStringLiteral("goods.db")));
        velmora::db::useLocal();
        QSqlQuery(velmora::db::database()).exec("insert into org(id, name, inn) values (1, 'o', '1')");
        QSqlQuery(velmora::db::database()).exec("insert into device(id, serial, version, org_id) values (1, 's', '3.64.120', 1)");
    }
    ~Bench() { velmora::db::close(); }
};

std::unique_ptr<Bench> g_bench;

Bench& bench()
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The file read with the CSV library alone, with the reader settings of the goods files.
int bareRead(double* ms = nullptr)
{
    const auto start = Clock::now();
    io::CSVReader<9, io::trim_chars<' '>, io::double_quote_escape<';', '"'>> in(bench().file.toStdString());
    in.read_header(io::ignore_extra_column, "name", "intcode", "barcode", "price", "dept", "tag", "unit_id", "excise",
                   "country");
    std::string name, intcode, barcode;
    double price = 0, excise = 0;
    int dept = 0, tag = 0, unitId = 0, country = 0;
    int rows = 0;
    while (in.read_row(name, intcode, barcode, price, dept, tag, unitId, excise, country))
        ++rows;
    if (ms)
        *ms = msSince(start);
    return rows;
}

// The goods window's load: the rows stored, -1 on failure.
int windowLoad(double* ms = nullptr)
{
    const auto start = Clock::now();
    QFile file(bench().file);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const goods::CsvFileText text = goods::decodeGoodsCsv(file.readAll());
    const goods::CsvHeaderNames names = goods::findCsvColumns(text.header, Columns);
    const goods::CsvLoadResult result = goods::loadGoodsCsv(DeviceId, goods::windowCsvLayout(names), names,
                                                            bench().file, text.utf8, [](int) { return true; });
    if (ms)
        *ms = msSince(start);
    return result.status == goods::CsvLoadResult::Done && result.refused == 0 ? result.rows : -1;
}

void bareParser(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead());
}

void loadIntoTheTable(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(windowLoad());
}

BENCHMARK(bareParser)->Unit(benchmark::kMillisecond);
BENCHMARK(loadIntoTheTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    testenv::pin();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Measured alternately after the warm-up above; on a busy machine single runs scatter,
    // so the best time of each counts.
    constexpr double none = std::numeric_limits<double>::max();
    double bare = none;
    double load = none;
    for (int round = 0; round < Rounds; ++round) {
        double bareMs = 0;
        double loadMs = 0;
        if (bareRead(&bareMs) != Rows || windowLoad(&loadMs) != Rows) {
            std::printf("goods file load failed\n");
            return 1;
        }
        bare = std::min(bare, bareMs);
        load = std::min(load, loadMs);
    }
    std::printf("goods file of %d rows: bare CSV parse %.0f ms, load into the goods table %.0f ms; ratio %.2f "
                "(target at most 3)\n",
                Rows, bare, load, load / bare);
    g_bench.reset();
    benchmark::Shutdown();
    return 0;
}
