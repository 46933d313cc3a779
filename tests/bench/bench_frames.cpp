// Frame build, check and decode plus the TLV parse of the body, against zlib's CRC-32 alone
// over the same frame twice (building and checking a frame each take one CRC pass: that is
// the floor), for bodies of 64 bytes, 4 KiB and 60 KiB of small items, the shapes of a short
// reply and of paged transfers. The framing work around the CRC should stay small next to
// the CRC itself.
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tlv.h"
#include "core/tlvdictionary.h"
#include "core/tlvparser.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>
#include <zlib.h>

namespace {

constexpr int Sizes[] = {64, 4096, 60 * 1024};
const QString Serial = QStringLiteral("0123456789");

// A body of about `size` bytes in items of up to 32 bytes.
QByteArray makeBody(int size)
{
    QByteArray body;
    for (quint16 tag = 1; body.size() + 4 < size; ++tag)
        tlv::append(body, tag % 170, QByteArray(qMin(32, size - body.size() - 4), char(tag)));
    return body;
}

const QByteArray& body(int size)
{
    static std::vector<std::pair<int, QByteArray>> bodies;
    for (const auto& b : bodies)
        if (b.first == size)
            return b.second;
    bodies.emplace_back(size, makeBody(size));
    return bodies.back().second;
}

volatile quint64 sink = 0;

void framed(int size)
{
    PacketReply reply;
    reply.parse(Packet::make(10, Serial, body(size)));
    TLVParser parser;
    parser.parse(reply.body);
    sink = sink + quint64(parser.count());
}

void crcTwice(const QByteArray& frame)
{
    const Bytef* bytes = reinterpret_cast<const Bytef*>(frame.constData());
    sink = sink + ::crc32(0, bytes, uInt(frame.size() - 4));
    sink = sink + ::crc32(0, bytes, uInt(frame.size() - 4));
}

void frameBuildAndCheck(benchmark::State& state)
{
    const int size = int(state.range(0));
    for (auto _ : state)
        framed(size);
    state.SetBytesProcessed(state.iterations() * body(size).size());
}

void crcAlone(benchmark::State& state)
{
    const QByteArray frame = Packet::make(10, Serial, body(int(state.range(0))));
    for (auto _ : state)
        crcTwice(frame);
    state.SetBytesProcessed(state.iterations() * body(int(state.range(0))).size());
}

BENCHMARK(frameBuildAndCheck)->Arg(64)->Arg(4096)->Arg(60 * 1024);
BENCHMARK(crcAlone)->Arg(64)->Arg(4096)->Arg(60 * 1024);

template <typename Fn>
double nsPerRun(Fn fn, int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ratios on lines of their own, measured in the same process: interleaved rounds,
    // the median of each side.
    for (const int size : Sizes) {
        const QByteArray frame = Packet::make(10, Serial, body(size));
        const int runs = qMax(20, 2000000 / (size + 200));
        std::vector<double> framedNs;
        std::vector<double> rawNs;
        for (int round = 0; round < 11; ++round) {
            framedNs.push_back(nsPerRun([size] { framed(size); }, runs));
            rawNs.push_back(nsPerRun([&frame] { crcTwice(frame); }, runs));
        }
        const double f = median(framedNs);
        const double r = median(rawNs);
        std::printf("frame build+check+TLV parse of a %d-byte body: %.0f ns; two raw CRC-32 passes: %.0f ns; "
                    "ratio %.2f (target %s or less)\n",
                    body(size).size(), f, r, f / r, size == 4096 ? "1.50" : "2.00");
    }
    benchmark::Shutdown();
    return 0;
}
