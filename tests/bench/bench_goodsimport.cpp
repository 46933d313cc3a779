// The whole goods import of a record-table device: 10,000 goods records read page by page
// from the fake register on loopback, turned into rows with their internal codes and stored
// in the goods table in one transaction, against the paged read of the same table alone.
// The gap is what the conversion and the database add to the exchange.
#include "fakemodelspaged.h"
#include "fakeregister.h"
#include "goodsexchange/goodsimport.h"
#include "goodsexchange/goodstable.h"
#include "model/bomconfig.h"
#include "model/bomconfigfactory.h"
#include "model/devgoods.h"
#include "net/netcontroller.h"
#include "net/netqueryreadgoods.h"
#include "store/database.h"
#include "testenv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

constexpr int Records = 10000;
// The ratio is a release-build figure; under the sanitizers one round keeps the run brief.
#if defined(__SANITIZE_ADDRESS__)
constexpr int Rounds = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int Rounds = 1;
#else
constexpr int Rounds = 7;
#endif
#else
constexpr int Rounds = 7;
#endif
constexpr int BytesPerPage = 1024;
constexpr qint64 DeviceId = 1;

std::unique_ptr<BomConfig> deviceConfig()
{
    return BomConfigFactory::instance()->create(2, 55, 60, 0, 0);
}

// Goods 1 to 10,000 with their own codes, barcodes and Cyrillic names, between the record 0
// and the end record, as a device of minor 55 keeps them.
QByteArray goodsTable()
{
    const auto config = deviceConfig();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    DevGoods55(config->textConv.get(), 0).write(&buffer);
    for (int i = 1; i <= Records; ++i) {
        DevGoods55 record(config->textConv.get(), i);
        toDeviceText(config->textConv.get(), QString::number(i), record.code, sizeof record.code);
        toDeviceText(config->textConv.get(), QStringLiteral("Товар номер %1").arg(i), record.goodsName,
                     sizeof record.goodsName);
        record.setBarcode(QByteArray::number(4600000000000LL + i));
        record.price = qint64(100 + i % 1000) * 10000;
        record.dept = quint8(1 + i % 16);
        record.write(&buffer);
    }
    DevGoods55(config->textConv.get(), 0xFFFF).write(&buffer);
    DevGoods55(config->textConv.get(), 0xFFFF).write(&buffer);
    return out;
}

struct Bench {
    FakeRegister fake;
    std::unique_ptr<FakePagedTable> table;
    QTemporaryDir dir;
    std::unique_ptr<BomConfig> config = deviceConfig();

    Bench()
    {
        table = std::make_unique<FakePagedTable>(goodsTable(), BytesPerPage);
        fake.start();
        table->install(fake, 10);
        velmora::db::init(dir.path() + QStringLiteral("/goods.db"));
        velmora::db::useLocal();
        QSqlQuery(velmora::db::database()).exec("insert into org(id, name, inn) values (1, 'o', '1')");
        QSqlQuery(velmora::db::database())
            .exec("insert into device(id, serial, version, org_id) values (1, 's', '2.55.60', 1)");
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

// The goods query to its end; its reply text, empty on failure.
QByteArray readTable()
{
    NetController controller;
    controller.setDevice(bench().fake.address(), QStringLiteral("0001"));
    NetQuery* query = controller.readGoods();
    QEventLoop loop;
    QByteArray reply;
    QObject::connect(query, &NetQuery::finished, &loop, [&]() {
        if (query->result() == 0)
            reply = query->response();
        loop.quit();
    });
    query->run();
    loop.exec();
    return reply;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The paged read with the reply decoded: the records as the import receives them. The
// number of records, -1 on failure; `ms` gets the time taken.
int readOnly(double* ms = nullptr)
{
    const auto start = Clock::now();
    QByteArray records;
    const bool ok = goods::recordsOfReply(readTable(), records);
    if (ms)
        *ms = msSince(start);
    return ok ? records.size() / DevGoods::RecordSize : -1;
}

// The whole import: read, rows with internal codes, the device's rows replaced. The number
// of rows stored, -1 on failure; the times of the read and of the database part.
int wholeImport(double* readMs = nullptr, double* storeMs = nullptr)
{
    const auto start = Clock::now();
    QByteArray records;
    if (!goods::recordsOfReply(readTable(), records))
        return -1;
    const auto read = Clock::now();
    const QList<goods::GoodsRow> rows = goods::rowsFromRecords(*bench().config, records);
    const goods::ReplaceResult result = goods::replaceDeviceGoods(DeviceId, goods::Generation::RecordTable, rows);
    if (readMs)
        *readMs = std::chrono::duration<double, std::milli>(read - start).count();
    if (storeMs)
        *storeMs = msSince(read);
    return result.status == goods::ReplaceResult::Done && result.refused == 0 ? rows.size() : -1;
}

void pagedRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readOnly());
}

void importIntoTheTable(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(wholeImport());
}

BENCHMARK(pagedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(importIntoTheTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    testenv::pin();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Both paths meet the same machine (the benchmarks above warmed them), measured
    // alternately. On a busy machine single runs scatter, so the best time of each part
    // counts: the paged read (of both kinds of run) and the database part of the import.
    const int records = Records + 3;
    constexpr double none = std::numeric_limits<double>::max();
    double read = none;
    double store = none;
    double whole = none;
    for (int round = 0; round < Rounds; ++round) {
        double readMs = 0;
        double importReadMs = 0;
        double storeMs = 0;
        if (readOnly(&readMs) != records || wholeImport(&importReadMs, &storeMs) != Records) {
            std::printf("goods import failed\n");
            return 1;
        }
        read = std::min({read, readMs, importReadMs});
        store = std::min(store, storeMs);
        whole = std::min(whole, importReadMs + storeMs);
    }
    std::printf("goods import of %d records (%d pages): paged read %.0f ms, database part (rows, internal codes, "
                "one transaction) %.0f ms, best whole import %.0f ms; ratio %.2f (target at most 2)\n",
                Records, (records * DevGoods::RecordSize + BytesPerPage - 1) / BytesPerPage, read, store, whole,
                (read + store) / read);
    g_bench.reset();
    benchmark::Shutdown();
    return 0;
}
