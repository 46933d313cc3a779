// Loading a goods file of 100,000 rows into the goods table as the goods window does it
// (read, whole-file decoding, header match, every row parsed and inserted in one
// transaction), against the least the same work can cost: the bare CSV library reading the
// file plus bare sqlite3 prepared inserts of the same rows into the same table in one
// transaction. Both start from a device without goods. The gap is what the window's own
// layers (decoding, rows, the Qt driver) add.
#include "benchsupport.h"
#include "goods/goodscsv.h"
#include "store/database.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <csv.h>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

// The ratio is a release-build figure; under the sanitizers a fifth of the rows and one
// round keep the run brief.
#ifdef VELMORA_BENCH_SANITIZED
constexpr int Rows = 20000;
constexpr int Rounds = 1;
#else
constexpr int Rows = 100000;
constexpr int Rounds = 5;
#endif
constexpr qint64 DeviceId = 1;

const std::initializer_list<goods::CsvColumn> Columns = {
    goods::CsvColumn::Name,   goods::CsvColumn::Intcode, goods::CsvColumn::Barcode, goods::CsvColumn::Price,
    goods::CsvColumn::Dept,   goods::CsvColumn::Tag,     goods::CsvColumn::Unit,    goods::CsvColumn::UnitId,
    goods::CsvColumn::Excise, goods::CsvColumn::Country};

struct Bench {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("goods.csv"));
    QString database = dir.filePath(QStringLiteral("goods.db"));
    // A second connection to the same file, for the bare inserts.
    sqlite3* bare = nullptr;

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
        velmora::db::init(database);
        velmora::db::useLocal();
        QSqlQuery(velmora::db::database()).exec("insert into org(id, name, inn) values (1, 'o', '1')");
        QSqlQuery(velmora::db::database())
            .exec("insert into device(id, serial, version, org_id) values (1, 's', '3.64.120', 1)");
        // The same constraints as the program's connection.
        sqlite3_open_v2(QFile::encodeName(database).constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(bare, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }
    ~Bench()
    {
        sqlite3_close(bare);
        velmora::db::close();
    }
};

std::unique_ptr<Bench> g_bench;

Bench& bench()
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

using benchsupport::Clock;
using benchsupport::msSince;

// Both sides start from a device without goods; the delete is not timed.
void clearGoods()
{
    QSqlQuery(velmora::db::database()).exec("delete from goods");
}

// The file read with the CSV library alone, with the reader settings of the goods files,
// every row inserted through one bare prepared statement in one transaction. The rows
// stored, -1 on failure.
int bareLoad(double* ms = nullptr)
{
    clearGoods();
    const auto start = Clock::now();
    io::CSVReader<9, io::trim_chars<' '>, io::double_quote_escape<';', '"'>> in(bench().file.toStdString());
    in.read_header(io::ignore_extra_column, "name", "intcode", "barcode", "price", "dept", "tag", "unit_id", "excise",
                   "country");
    std::string name, intcode, barcode;
    double price = 0, excise = 0;
    int dept = 0, tag = 0, unitId = 0, country = 0;
    int rows = 0;
    sqlite3* db = bench().bare;
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK
              && sqlite3_prepare_v2(db,
                                    "insert into goods (dev_id, intcode, barcode, name, price, dept_id, goods_tag, "
                                    "unit_id, excise, country) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                    -1, &insert, nullptr)
                     == SQLITE_OK;
    while (ok && in.read_row(name, intcode, barcode, price, dept, tag, unitId, excise, country)) {
        sqlite3_bind_int64(insert, 1, 1);
        sqlite3_bind_text(insert, 2, intcode.data(), int(intcode.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, barcode.data(), int(barcode.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, price);
        sqlite3_bind_int(insert, 6, dept);
        sqlite3_bind_int(insert, 7, tag);
        sqlite3_bind_int(insert, 8, unitId);
        sqlite3_bind_double(insert, 9, excise);
        sqlite3_bind_int(insert, 10, country);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
        ++rows;
    }
    sqlite3_finalize(insert);
    ok = sqlite3_exec(db, ok ? "commit" : "rollback", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    if (ms)
        *ms = msSince(start);
    return ok ? rows : -1;
}

// The goods window's load: the rows stored, -1 on failure.
int windowLoad(double* ms = nullptr)
{
    clearGoods();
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

void bareParseAndInserts(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareLoad());
}

void loadIntoTheTable(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(windowLoad());
}

BENCHMARK(bareParseAndInserts)->Unit(benchmark::kMillisecond);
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
        if (bareLoad(&bareMs) != Rows || windowLoad(&loadMs) != Rows) {
            std::printf("goods file load failed\n");
            return 1;
        }
        bare = std::min(bare, bareMs);
        load = std::min(load, loadMs);
    }
    std::printf("goods file of %d rows: bare CSV parse and bare sqlite3 inserts %.0f ms, load into the goods table "
                "%.0f ms; ratio %.2f (target at most 2)\n",
                Rows, bare, load, load / bare);
    g_bench.reset();
    benchmark::Shutdown();
    return 0;
}
