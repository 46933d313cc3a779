// One state round trip through the library against the same exchange done by a bare
// socket client (connect, write the frame, read the whole reply, close), both against the
// fake register on loopback. The library's own work should stay small next to the exchange.
#include "fakeregister.h"
#include "velmora3.h"

#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <core/packet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Fixture {
    FakeRegister fake;
    int handle = 0;
    QByteArray request;

    Fixture()
    {
        fake.start();
        const QByteArray body =
            faketlv::text(6, "0001234567") + faketlv::u16(1, 0x3040) + faketlv::u16(2, 120) + faketlv::u16(3, 2);
        fake.setHandler(1, [body](const FakeRequest&) { return FakeReply::ok(body); });
        // A registered device's state: numbers, and names in the device code page.
        const QByteArray state = faketlv::u16(23, 3) + faketlv::u8(26, 1) + faketlv::u8(27, 1)
                                 + faketlv::text(24, "9999078900001234") + faketlv::text(28, "0000000001012345")
                                 + faketlv::item(91, QByteArray(40, char(0xC0))) + faketlv::text(92, "7701234567")
                                 + faketlv::item(93, QByteArray(60, char(0xE0))) + faketlv::u32(139, 1700000000);
        fake.setHandler(6, [state](const FakeRequest&) { return FakeReply::ok(state); });
        const char* reply = nullptr;
        handle = velmora3_open(fake.address().toUtf8().constData(), 5000, &reply);
        request = Packet::make(6, QStringLiteral("0001234567"), QByteArray());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Kept replies pile up on a handle; a fresh handle now and then keeps memory flat.
bool libraryRoundTrip()
{
    static int calls = 0;
    Fixture& f = fixture();
    if (++calls % 1000 == 0) {
        velmora3_close(f.handle);
        const char* reply = nullptr;
        f.handle = velmora3_open(f.fake.address().toUtf8().constData(), 5000, &reply);
    }
    const char* reply = nullptr;
    return velmora3_get_state(f.handle, 5000, &reply) == 0 && reply;
}

bool bareRoundTrip()
{
    Fixture& f = fixture();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(f.fake.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
              && ::send(fd, f.request.constData(), size_t(f.request.size()), MSG_NOSIGNAL) == f.request.size();
    QByteArray reply;
    char chunk[4096];
    while (ok) {
        const int length = Packet::declaredLength(reply);
        if (length >= 0 && reply.size() >= length + Packet::CrcSize)
            break;
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            ok = false;
        else
            reply.append(chunk, int(n));
    }
    ::close(fd);
    return ok && Packet::check(reply) == Packet::Complete;
}

void libraryGetState(benchmark::State& state)
{
    for (auto _ : state)
        if (!libraryRoundTrip())
            state.SkipWithError("library exchange failed");
}

void bareGetState(benchmark::State& state)
{
    for (auto _ : state)
        if (!bareRoundTrip())
            state.SkipWithError("bare exchange failed");
}

BENCHMARK(libraryGetState);
BENCHMARK(bareGetState);

double usPerRun(bool (*fn)(), int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Interleaved rounds, so that both sides see the same machine load, and the median
    // round of each, so that a burst of load elsewhere does not decide the ratio.
    std::vector<double> library;
    std::vector<double> bare;
    for (int round = 0; round < 21; ++round) {
        library.push_back(usPerRun(libraryRoundTrip, 50));
        bare.push_back(usPerRun(bareRoundTrip, 50));
    }
    std::sort(library.begin(), library.end());
    std::sort(bare.begin(), bare.end());
    const double libraryUs = library[library.size() / 2];
    const double bareUs = bare[bare.size() / 2];
    std::printf("state round trip (median of 21 rounds): library %.1f us, bare socket client %.1f us; "
                "ratio %.2f (target 1.15 or less)\n",
                libraryUs, bareUs, libraryUs / bareUs);
    velmora3_close(fixture().handle);
    benchmark::Shutdown();
    return 0;
}
