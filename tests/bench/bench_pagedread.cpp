// Reading a goods table page by page (pages of 1024 bytes) through the asynchronous paged
// read, against a bare POSIX socket client that runs the same request/reply exchange with
// the same frame code, both from the fake register on loopback, for tables of 1,000, 10,000
// and 100,000 records of 128 bytes. The query ends in its JSON text; what a consumer does with
// it (JSON and Base64 decoding) is the same for any client and left out of both. The gap is
// what the query machinery (event loop, signals, per-reply bookkeeping, the result text)
// costs per page.
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"
#include "fakemodelspaged.h"
#include "fakeregister.h"
#include "net/netcontroller.h"
#include "net/netqueryreadgoods.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int RecordSize = 128;
constexpr int BytesPerPage = 1024;
constexpr int Sizes[] = {1000, 10000, 100000};

int pagesOf(int records)
{
    return records * RecordSize / BytesPerPage;
}

struct Device {
    FakeRegister fake;
    std::unique_ptr<FakePagedTable> table;

    explicit Device(int records)
    {
        QByteArray bytes(records * RecordSize, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31);
        table = std::make_unique<FakePagedTable>(bytes, BytesPerPage);
        fake.start();
        table->install(fake, 10);
    }
};

Device& device(int records)
{
    static std::map<int, std::unique_ptr<Device>> devices;
    auto& d = devices[records];
    if (!d)
        d = std::make_unique<Device>(records);
    return *d;
}

// The whole table through NetQueryReadGoods; the length of its result text, -1 on failure.
qint64 readWithQuery(int records)
{
    NetController controller;
    controller.setDevice(device(records).fake.address(), QStringLiteral("0001"));
    NetQuery* query = controller.readGoods();
    QEventLoop loop;
    qint64 size = -1;
    QObject::connect(query, &NetQuery::finished, &loop, [&]() {
        if (query->result() == 0)
            size = query->response().size();
        loop.quit();
    });
    query->run();
    loop.exec();
    return size;
}

// The same exchange over a blocking POSIX socket, without any query object: the table's
// bytes, or -1.
qint64 readWithBareSocket(int records)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(device(records).fake.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    QByteArray data;
    quint16 page = 0;
    for (;;) {
        QByteArray body;
        tlv::appendUInt(body, tags::PageStart, page, 2);
        const QByteArray request = Packet::make(10, QStringLiteral("0001"), body);
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            break;
        QByteArray buffer;
        int need = 0;
        while ((need = Packet::missing(buffer)) > 0) {
            const int had = buffer.size();
            buffer.resize(had + need);
            const ssize_t n = ::recv(fd, buffer.data() + had, size_t(need), 0);
            buffer.resize(had + int(qMax<ssize_t>(n, 0)));
            if (n <= 0)
                break;
        }
        PacketReply reply;
        if (need != 0 || reply.parse(std::move(buffer)) != Packet::Complete || reply.response != 0)
            break;
        TLVParser parser;
        parser.parse(reply.body);
        data += parser.value(tags::Binary);
        page = quint16(parser.toUInt(tags::PageStart, 0));
        if (page == 0) {
            ::close(fd);
            return data.size();
        }
    }
    ::close(fd);
    return -1;
}

void pagedReadQuery(benchmark::State& state)
{
    const int records = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(readWithQuery(records));
    state.counters["us_per_page"] = benchmark::Counter(double(pagesOf(records)) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void pagedReadBareSocket(benchmark::State& state)
{
    const int records = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(readWithBareSocket(records));
    state.counters["us_per_page"] = benchmark::Counter(double(pagesOf(records)) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(pagedReadQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(pagedReadBareSocket)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Microseconds per page of one run, or -1 when the run failed.
double usPerPage(qint64 (*read)(int), int records)
{
    const auto start = std::chrono::steady_clock::now();
    if (read(records) <= 0)
        return -1;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count()
           / pagesOf(records);
}

} // namespace

int main(int argc, char** argv)
{
    testenv::pin();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // For each size: both paths warmed, then measured alternately in the same process; the
    // best of the rounds of each, so that a burst of load elsewhere does not decide.
    for (const int records : Sizes) {
        usPerPage(readWithQuery, records);
        usPerPage(readWithBareSocket, records);
        const int rounds = records >= 100000 ? 5 : records >= 10000 ? 11 : 31;
        double query = 1e30;
        double bare = 1e30;
        for (int round = 0; round < rounds; ++round) {
            const double q = usPerPage(readWithQuery, records);
            const double b = usPerPage(readWithBareSocket, records);
            if (q < 0 || b < 0) {
                std::printf("paged read of %d records failed\n", records);
                return 1;
            }
            query = qMin(query, q);
            bare = qMin(bare, b);
        }
        std::printf("paged read of %d goods records (%d pages): query %.1f us per page; bare socket client %.1f us "
                    "per page; ratio %.2f (target 1.20 or less)\n",
                    records, pagesOf(records), query, bare, query / bare);
    }
    benchmark::Shutdown();
    return 0;
}
