// 100,000 goods rows inserted in one transaction through the stored-record layer (one
// record per row: set the values, mark it, save it) against the same rows through bare
// SQLite prepared statements of the same library. A third run puts the rows through one
// QSqlQuery prepared once: what Qt's SQLite driver costs by itself, which the record layer
// cannot go below.
#include "store/bommanager.h"
#include "store/database.h"
#include "store/perobject.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

// The ratio is a release-build figure; under the sanitizers a tenth of the rows keeps the
// run brief.
#if defined(__SANITIZE_ADDRESS__)
constexpr int Rows = 10000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This branch catches compilers that report AddressSanitizer only through __has_feature; they get
// the same reduced row count as the first branch.
constexpr int Rows = 10000;
#else
constexpr int Rows = 100000;
#endif
#else
// Compilers without __has_feature land here with the full count, unless the first branch has
// already found the sanitizer.
constexpr int Rows = 100000;
#endif

// A goods row as a stored record, registered for this program only.
class BenchGoods : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant DevId READ devId WRITE setDevId)
    Q_PROPERTY(QVariant IntCode READ intCode WRITE setIntCode)
    Q_PROPERTY(QVariant Barcode READ barcode WRITE setBarcode)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Unit READ unit WRITE setUnit)
    Q_PROPERTY(QVariant UnitId READ unitId WRITE setUnitId)
    Q_PROPERTY(QVariant Price READ price WRITE setPrice)
    Q_PROPERTY(QVariant Excise READ excise WRITE setExcise)
    Q_PROPERTY(QVariant Country READ country WRITE setCountry)
    Q_PROPERTY(QVariant DeptId READ deptId WRITE setDeptId)
    Q_PROPERTY(QVariant GoodsTag READ goodsTag WRITE setGoodsTag)
public:
    using PerObject::PerObject;

    // Each line supplies the getter and setter named by the matching Q_PROPERTY above.
    // registerGoods maps the property names, not these accessors, to the columns of goods.
    VELMORA_STORED_VALUE(devId, setDevId)
    VELMORA_STORED_VALUE(intCode, setIntCode)
    VELMORA_STORED_VALUE(barcode, setBarcode)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(unit, setUnit)
    VELMORA_STORED_VALUE(unitId, setUnitId)
    VELMORA_STORED_VALUE(price, setPrice)
    VELMORA_STORED_VALUE(excise, setExcise)
    VELMORA_STORED_VALUE(country, setCountry)
    VELMORA_STORED_VALUE(deptId, setDeptId)
    VELMORA_STORED_VALUE(goodsTag, setGoodsTag)
};

// Maps each of the eleven BenchGoods properties to a column of goods, under the class name taken
// from the meta-object. main calls this before any benchmark runs, so the records saved in
// insertThroughRecords find their mapping.
void registerGoods()
{
    BomManager* m = BomManager::instance();
    const char* cls = BenchGoods::staticMetaObject.className();
    // Only DevId and IntCode get KeyFlag, and DevId gets ForeignFlag as well. The other nine
    // properties get ColumnFlag alone.
    const int K = BomManager::KeyFlag;
    const int C = BomManager::ColumnFlag;
    m->addMapping(cls, "goods", "DevId", "dev_id", K | BomManager::ForeignFlag);
    m->addMapping(cls, "goods", "IntCode", "intcode", K);
    m->addMapping(cls, "goods", "Barcode", "barcode", C);
    m->addMapping(cls, "goods", "Name", "name", C);
    m->addMapping(cls, "goods", "Unit", "unit", C);
    m->addMapping(cls, "goods", "UnitId", "unit_id", C);
    m->addMapping(cls, "goods", "Price", "price", C);
    m->addMapping(cls, "goods", "Excise", "excise", C);
    m->addMapping(cls, "goods", "Country", "country", C);
    m->addMapping(cls, "goods", "DeptId", "dept_id", C);
    m->addMapping(cls, "goods", "GoodsTag", "goods_tag", C);
}

// The values of row i, shared by both sides.
struct Row {
    // intCode holds at most 5 digits here, because i stays below 100,000. barcode holds "46" and
    // 11 zero-padded digits, 13 characters plus the terminator.
    char intCode[16];
    char barcode[16];
    // The Cyrillic prefix takes two bytes per letter in UTF-8: 10 letters and 2 spaces make 22
    // bytes. With up to 5 digits that is 27 bytes plus the terminator, well inside 48.
    char name[48];
    double price;
    double excise;
    int unitId;
    int country;
    int deptId;

    // Every value depends on i alone, so all three sides write identical rows. For i = 1234 the
    // row is intCode "1234", barcode "4600000001234", price 334.0, unitId 1 and deptId 3.
    explicit Row(int i)
    {
        std::snprintf(intCode, sizeof intCode, "%d", i);
        std::snprintf(barcode, sizeof barcode, "46%011d", i);
        std::snprintf(name, sizeof name, "Товар номер %d", i);
        price = 100.0 + i % 1000;
        excise = 0.0;
        unitId = i % 3;
        country = 643;
        deptId = 1 + i % 16;
    }
};

// Holds two databases in one temporary directory. layer.db is opened through the program's own db
// layer, which the records and QSqlQuery sides use; bare.db is opened with sqlite3 directly. Each
// gets the same org row and device row with id 1, and every inserted goods row takes 1 as its
// dev_id.
struct Store {
    QTemporaryDir dir;
    sqlite3* bare = nullptr;
    sqlite3_stmt* insert = nullptr;

    Store()
    {
        // After these two calls layer.db already holds the org, device and goods tables. The
        // inserts below and the schema copy both read from them.
        velmora::db::init(dir.path() + "/layer.db");
        velmora::db::useLocal();
        QSqlQuery(velmora::db::database()).exec("insert into org(id, name, inn) values (1, 'o', '1')");
        QSqlQuery(velmora::db::database())
            .exec("insert into device(id, serial, version, org_id) values (1, 's', '3.64.1', 1)");

        // encodeName gives the local 8-bit form of the path, which is what sqlite3_open_v2
        // receives as a C string.
        const QByteArray barePath = QFile::encodeName(dir.path() + "/bare.db");
        sqlite3_open_v2(barePath.constData(), &bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite enforces foreign keys only on connections that switch them on. This makes any
        // foreign key in the copied schema apply to the bare inserts too.
        sqlite3_exec(bare, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        QSqlQuery schema(velmora::db::database());
        // Copies the CREATE statements of the three tables in the order they were created (rowid),
        // so both files have the same tables.
        schema.exec(
            "select sql from sqlite_master where type='table' and name in ('org','device','goods') order by rowid");
        while (schema.next())
            sqlite3_exec(bare, schema.value(0).toByteArray().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(bare,
                     "insert into org(id, name, inn) values (1, 'o', '1'); "
                     "insert into device(id, serial, version, org_id) values (1, 's', '3.64.1', 1)",
                     nullptr, nullptr, nullptr);
    }
    // Closes the bare handle first, then the layer's connection. main resets g_store before
    // benchmark::Shutdown, while the QCoreApplication still exists.
    ~Store()
    {
        sqlite3_close(bare);
        velmora::db::close();
    }
};

// store() creates this on first use. That happens inside the benchmark, after main has built the
// QCoreApplication and registered the mapping.
std::unique_ptr<Store> g_store;

Store& store()
{
    if (!g_store)
        g_store = std::make_unique<Store>();
    return *g_store;
}

// Runs with timing paused. The records and QSqlQuery sides share goods in layer.db, so each starts
// from an empty table rather than on top of the other's rows.
void clearRecords()
{
    QSqlQuery(velmora::db::database()).exec("delete from goods");
}

void clearBare()
{
    sqlite3_exec(store().bare, "delete from goods", nullptr, nullptr, nullptr);
}

// Builds one BenchGoods per row, bound to the layer's connection by name, and marks it modified
// before save(). The loop stops at the first record that is not Synced afterwards. The result is
// false if the transaction failed to open, a save failed, or the commit failed.
bool insertThroughRecords()
{
    QSqlDatabase db = velmora::db::database();
    bool ok = db.transaction();
    const QString connection = velmora::db::connectionName();
    for (int i = 0; i < Rows && ok; ++i) {
        const Row row(i);
        BenchGoods goods(connection);
        goods.setDevId(1);
        goods.setIntCode(QString::fromUtf8(row.intCode));
        goods.setBarcode(QString::fromUtf8(row.barcode));
        goods.setName(QString::fromUtf8(row.name));
        goods.setUnit(QStringLiteral("шт"));
        goods.setUnitId(row.unitId);
        goods.setPrice(row.price);
        goods.setExcise(row.excise);
        goods.setCountry(row.country);
        goods.setDeptId(row.deptId);
        goods.setGoodsTag(1);
        goods.setModified(true);
        goods.save();
        ok = goods.state == PerObject::Synced;
    }
    return db.commit() && ok;
}

// Prepares once and only rebinds per row. Its time therefore sets the floor for the records side,
// which goes through the same QSqlDatabase.
bool insertThroughQuery()
{
    QSqlDatabase db = velmora::db::database();
    bool ok = db.transaction();
    {
        QSqlQuery query(db);
        ok = ok
             && query.prepare("insert into goods (dev_id,intcode,barcode,name,unit,unit_id,price,excise,country,"
                              "dept_id,goods_tag) values (:dev_id, :intcode, :barcode, :name, :unit, :unit_id, "
                              ":price, :excise, :country, :dept_id, :goods_tag)");
        // Built once outside the loop, so each bindValue reuses a QString instead of converting a
        // literal on every row.
        const QString names[] = {":dev_id", ":intcode", ":barcode", ":name",    ":unit",     ":unit_id",
                                 ":price",  ":excise",  ":country", ":dept_id", ":goods_tag"};
        for (int i = 0; i < Rows && ok; ++i) {
            const Row row(i);
            query.bindValue(names[0], 1);
            query.bindValue(names[1], QString::fromUtf8(row.intCode));
            query.bindValue(names[2], QString::fromUtf8(row.barcode));
            query.bindValue(names[3], QString::fromUtf8(row.name));
            query.bindValue(names[4], QStringLiteral("шт"));
            query.bindValue(names[5], row.unitId);
            query.bindValue(names[6], row.price);
            query.bindValue(names[7], row.excise);
            query.bindValue(names[8], row.country);
            query.bindValue(names[9], row.deptId);
            query.bindValue(names[10], 1);
            ok = query.exec();
        }
    }
    return db.commit() && ok;
}

// Runs the same insert with positional parameters: prepared once, then stepped and reset per row,
// inside a begin/commit issued as plain SQL on the bare handle.
bool insertBare()
{
    sqlite3* db = store().bare;
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "insert into goods (dev_id,intcode,barcode,name,unit,unit_id,price,excise,country,"
                                 "dept_id,goods_tag) values (?,?,?,?,?,?,?,?,?,?,?)",
                                 -1, &stmt, nullptr)
              == SQLITE_OK;
    for (int i = 0; i < Rows && ok; ++i) {
        const Row row(i);
        sqlite3_bind_int64(stmt, 1, 1);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not point into row,
        // which is rebuilt every iteration.
        sqlite3_bind_text(stmt, 2, row.intCode, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, row.barcode, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, row.name, -1, SQLITE_TRANSIENT);
        // A string literal lives as long as the program, so SQLITE_STATIC lets SQLite use it
        // without copying.
        sqlite3_bind_text(stmt, 5, "шт", -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 6, row.unitId);
        sqlite3_bind_double(stmt, 7, row.price);
        sqlite3_bind_double(stmt, 8, row.excise);
        sqlite3_bind_int(stmt, 9, row.country);
        sqlite3_bind_int(stmt, 10, row.deptId);
        sqlite3_bind_int(stmt, 11, 1);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // Reset lets the statement run again; the bindings stay and are all overwritten on the
        // next row.
        sqlite3_reset(stmt);
    }
    // Finalizing a null statement does nothing, so this line is also harmless when prepare failed.
    sqlite3_finalize(stmt);
    return sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

// The thread's processor time, kernel time included: on a busy machine wall time mostly
// measures the neighbours.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Whole seconds plus nanoseconds scaled down: {2, 500000000} gives 2.5.
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One contender: its clear and insert functions, and its best processor time so far. best starts
// at the largest double, so the first finished run always replaces it, and measured() can tell a
// side that never finished.
struct Side {
    const char* name;
    void (*clear)();
    bool (*insert)();
    double best = std::numeric_limits<double>::max();
};

// main reads records, qsqlquery and bare from indexes 0, 1 and 2, so this order must stay.
Side g_sides[] = {
    {"records", clearRecords, insertThroughRecords},
    {"qsqlquery", clearRecords, insertThroughQuery},
    {"bare", clearBare, insertBare},
};

// True only when every side has finished at least one run. After a skip, the failing side and any
// sides after it in the first iteration keep max.
bool measured()
{
    for (const Side& side : g_sides) {
        if (side.best == std::numeric_limits<double>::max())
            return false;
    }
    return true;
}

// Each iteration runs every side back to back, so that all meet the same machine; the
// ratios are taken between the best runs.
void recordsAgainstBare(benchmark::State& state)
{
    // Builds the store before the loop, so opening and filling the databases is never timed.
    store();
    for (auto _ : state) {
        for (Side& side : g_sides) {
            // Pausing keeps the delete out of the library's own timing; cpuSeconds brackets only
            // the insert.
            state.PauseTiming();
            side.clear();
            state.ResumeTiming();
            const double start = cpuSeconds();
            // A failed insert skips the benchmark with the side's name as the error. It leaves
            // before any counter is set.
            if (!side.insert()) {
                state.SkipWithError(side.name);
                return;
            }
            // The minimum over iterations is kept, so one slow run caused by outside load does not
            // count.
            side.best = std::min(side.best, cpuSeconds() - start);
        }
    }
    for (const Side& side : g_sides)
        state.counters[std::string(side.name) + "_ms"] = side.best * 1000;
    // Counts every row of every side: 100,000 rows, three sides and 5 iterations make 1,500,000
    // items.
    state.SetItemsProcessed(state.iterations() * Rows * int(std::size(g_sides)));
}

BENCHMARK(recordsAgainstBare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any Qt SQL use and outlive g_store, which is reset below while it still
    // lives.
    QCoreApplication app(argc, argv);
    registerGoods();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Prints nothing if a side never finished, since its best would still be the largest double.
    if (measured()) {
        // Each ratio divides best times: records at 900 ms and bare at 300 ms give 3.00.
        const double records = g_sides[0].best, query = g_sides[1].best, bare = g_sides[2].best;
        std::printf("%d goods rows in one transaction, best processor time: records %.0f ms, one QSqlQuery %.0f ms, "
                    "bare sqlite3 %.0f ms; records/bare ratio %.2f (QSqlQuery/bare %.2f, records/QSqlQuery %.2f)\n",
                    Rows, records * 1000, query * 1000, bare * 1000, records / bare, query / bare, records / query);
    }
    g_store.reset();
    benchmark::Shutdown();
    return 0;
}

#include "bench_store.moc"
