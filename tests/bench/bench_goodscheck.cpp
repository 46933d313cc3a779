// The goods window's full check ("Проверка") of 10,000 and 100,000 goods of one device, as
// the user runs it after a sort: every row fetched from the table model, every rule tested,
// the issue list filled. Against one bare SQL pass over the same table that finds its
// repeated barcodes through the bare sqlite3 API. A check that asks the database once per
// row grows with the square of the rows; a linear one stays a small multiple of the pass.
#include "benchsupport.h"
#include "common/issuewidget.h"
#include "goods/goodswindow.h"
#include "store/bommanager.h"
#include "store/database.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// The ratios are release-build figures; under the sanitizers small tables and one round keep
// the run brief.
#ifdef VELMORA_BENCH_SANITIZED
constexpr int Sizes[] = {1000, 5000};
constexpr int Rounds = 1;
#else
constexpr int Sizes[] = {10000, 100000};
constexpr int Rounds = 5;
#endif
// Every hundredth row repeats the barcode of the row before it.
constexpr int RepeatEvery = 100;

// An EAN-13 barcode with its check digit.
QString barcode(qint64 body)
{
    const QString digits = QString::number(body).rightJustified(12, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).unicode() - '0') * (i % 2 == 1 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

// The goods of one device (device n holds the n-th size) and the window showing them.
struct Table {
    qint64 device;
    int rows;
    std::unique_ptr<GoodsWindow> window;
    QAction* check = nullptr;

    Table(qint64 id, int count) : device(id), rows(count)
    {
        QSqlDatabase db = velmora::db::database();
        QSqlQuery(db).exec(QStringLiteral("insert into device(id, serial, version, org_id) values (%1, '%1', "
                                          "'3.64.120', 1)")
                               .arg(device));
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare("insert into goods(dev_id, intcode, barcode, name, unit_id, price, excise, country, dept_id, "
                       "goods_tag) values (?, ?, ?, ?, 796, ?, 0, 643, ?, 1)");
        for (int i = 0; i < rows; ++i) {
            insert.addBindValue(device);
            insert.addBindValue(QString::number(i));
            insert.addBindValue(barcode(460000000000LL + (i % RepeatEvery == RepeatEvery - 1 ? i - 1 : i)));
            insert.addBindValue(QStringLiteral("Товар номер %1").arg(i));
            insert.addBindValue(10.0 + i % 1000);
            insert.addBindValue(1 + i % 16);
            insert.exec();
        }
        db.commit();

        QStringList departments;
        for (int i = 1; i <= 16; ++i)
            departments << QStringLiteral("Отдел %1").arg(i);
        window = std::make_unique<GoodsWindow>();
        window->show(device, departments, QString::number(device));
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == QString::fromUtf8("Проверка"))
                check = action;
    }
};

// One database for all sizes, and a second, bare connection to it.
struct Store {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("goods.db"));
    sqlite3* bare = nullptr;
    std::map<int, std::unique_ptr<Table>> tables;

    Store()
    {
        velmora::db::init(path);
        velmora::db::useLocal();
        QSqlQuery(velmora::db::database()).exec("insert into org(id, name, inn) values (1, 'o', '7700000000')");
        for (int rows : Sizes)
            tables[rows] = std::make_unique<Table>(qint64(tables.size() + 1), rows);
        sqlite3_open_v2(QFile::encodeName(path).constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Store()
    {
        tables.clear();
        sqlite3_close(bare);
        velmora::db::close();
    }
};

std::unique_ptr<Store> g_store;

Store& store()
{
    if (!g_store)
        g_store = std::make_unique<Store>();
    return *g_store;
}

Table& table(int rows)
{
    return *store().tables.at(rows);
}

using benchsupport::Clock;
using benchsupport::msSince;

// The repeated barcodes of the device's goods through the bare API: their number.
int barePass(const Table& t, double* ms = nullptr)
{
    const auto start = Clock::now();
    sqlite3_stmt* query = nullptr;
    int repeated = 0;
    if (sqlite3_prepare_v2(store().bare,
                           "select barcode, count(*) from goods where dev_id = ? group by barcode having count(*) > 1",
                           -1, &query, nullptr)
            == SQLITE_OK
        && sqlite3_bind_int64(query, 1, t.device) == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW)
            ++repeated;
    }
    sqlite3_finalize(query);
    if (ms)
        *ms = msSince(start);
    return repeated;
}

// The window's full check after the table was selected anew (as a sort leaves it): the
// number of issues listed.
int windowCheck(Table& t, double* ms = nullptr)
{
    t.window->findChild<QSqlTableModel*>()->select();
    const auto start = Clock::now();
    t.check->trigger();
    if (ms)
        *ms = msSince(start);
    const IssueWidget* issues = t.window->findChild<IssueWidget*>();
    return issues ? issues->list->count() : -1;
}

void bareDuplicatePass(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(barePass(t));
}

void fullGoodsCheck(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(windowCheck(t));
}

BENCHMARK(bareDuplicatePass)->Arg(Sizes[0])->Arg(Sizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(fullGoodsCheck)->Arg(Sizes[0])->Arg(Sizes[1])->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    testenv::pin();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BomManager::instance()->registerClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Measured alternately after the warm-up above; the best time of each counts.
    int result = 0;
    for (int rows : Sizes) {
        Table& t = table(rows);
        const int repeated = rows / RepeatEvery;
        constexpr double none = std::numeric_limits<double>::max();
        double bare = none;
        double check = none;
        for (int round = 0; round < Rounds; ++round) {
            double bareMs = 0;
            double checkMs = 0;
            // Each repeated barcode gives an issue on both of its rows, nothing else does.
            if (barePass(t, &bareMs) != repeated || windowCheck(t, &checkMs) != 2 * repeated) {
                std::printf("goods check of %d rows failed\n", rows);
                result = 1;
                break;
            }
            bare = std::min(bare, bareMs);
            check = std::min(check, checkMs);
        }
        std::printf("goods check of %d rows: bare duplicate-barcode pass %.1f ms, full check in the goods window "
                    "%.1f ms; ratio %.2f (target at most 3)\n",
                    rows, bare, check, check / bare);
    }
    g_store.reset();
    benchmark::Shutdown();
    return result;
}
