// Reading 10,000 goods records (1250 pages of 1024 bytes) through the asynchronous paged read
// from the fake register on loopback, against a plain blocking socket client that runs the
// same request/reply exchange with the same frame code. The gap is what the query machinery
// (event loop, signals, per-reply bookkeeping) costs per page.
#include "fakemodelspaged.h"
#include "fakeregister.h"
#include "netcontroller.h"
#include "netqueryreadgoods.h"
#include "packet.h"
#include "testenv.h"
#include "tlv.h"
#include "tlvparser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int Records = 10000;
constexpr int RecordSize = 128;
constexpr int BytesPerPage = 1024;
constexpr int Pages = Records * RecordSize / BytesPerPage;

struct Device {
    FakeRegister fake;
    std::unique_ptr<FakePagedTable> table;

    Device()
    {
        QByteArray records(Records * RecordSize, '\0');
        for (int i = 0; i < records.size(); ++i)
            records[i] = char(i * 31);
        table = std::make_unique<FakePagedTable>(records, BytesPerPage);
        fake.start();
        table->install(fake, 10);
    }
};

Device& device()
{
    static Device d;
    return d;
}

// The whole table through NetQueryReadGoods; the size of the decoded data.
int readWithQuery()
{
    NetController controller;
    controller.setDevice(device().fake.address(), QStringLiteral("0001"));
    NetQuery* query = controller.readGoods();
    QEventLoop loop;
    int size = -1;
    QObject::connect(query, &NetQuery::finished, &loop, [&]() {
        if (query->result() == 0) {
            const Json json = velmora::parseJson(query->response());
            size = QByteArray::fromBase64(QByteArray::fromStdString(json["data"].get<std::string>())).size();
        }
        loop.quit();
    });
    query->run();
    loop.exec();
    return size;
}

// The same exchange with a blocking socket and no query object.
int readWithPlainSocket()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), device().fake.port());
    if (!socket.waitForConnected(5000))
        return -1;
    QByteArray data;
    quint16 page = 0;
    for (;;) {
        QByteArray body;
        tlv::appendUInt(body, 11, page, 2);
        socket.write(Packet::make(10, QStringLiteral("0001"), body));
        QByteArray buffer;
        while (Packet::check(buffer) == Packet::Incomplete) {
            if (!socket.waitForReadyRead(5000))
                return -1;
            buffer += socket.readAll();
        }
        PacketReply reply;
        if (reply.parse(buffer) != Packet::Complete || reply.response != 0)
            return -1;
        TLVParser parser(TLVDictionaryRegistry::instance().main);
        parser.parse(reply.body);
        data += parser.value(12);
        page = quint16(parser.toUInt(11, 0));
        if (page == 0)
            break;
    }
    const QByteArray json = velmora::dumpJsonBytes(Json{{"data", data.toBase64().toStdString()}});
    return QByteArray::fromBase64(QByteArray::fromStdString(velmora::parseJson(json)["data"].get<std::string>())).size();
}

void pagedReadQuery(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readWithQuery());
    state.counters["us_per_page"] = benchmark::Counter(double(Pages) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void pagedReadPlainSocket(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readWithPlainSocket());
    state.counters["us_per_page"] = benchmark::Counter(double(Pages) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(pagedReadQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(pagedReadPlainSocket)->Unit(benchmark::kMillisecond);

double usPerPage(int (*fn)(), int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        if (fn() != Records * RecordSize)
            return -1;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs / Pages;
}

} // namespace

int main(int argc, char** argv)
{
    testenv::pin();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Warm both paths, then measure them alternately in the same process.
    usPerPage(readWithQuery, 1);
    usPerPage(readWithPlainSocket, 1);
    double query = 0;
    double plain = 0;
    for (int round = 0; round < 3; ++round) {
        query += usPerPage(readWithQuery, 1);
        plain += usPerPage(readWithPlainSocket, 1);
    }
    if (query < 0 || plain < 0) {
        std::printf("paged read failed\n");
        return 1;
    }
    std::printf("paged read of %d goods records (%d pages): query %.1f us per page; plain socket client %.1f us "
                "per page; ratio %.2f\n",
                Records, Pages, query / 3, plain / 3, query / plain);
    benchmark::Shutdown();
    return 0;
}
