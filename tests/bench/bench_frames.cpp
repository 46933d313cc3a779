// Frame build + check and TLV parsing against zlib's CRC-32 alone over the same bytes: the
// framing work around the CRC should stay small next to the CRC itself.
#include "packet.h"
#include "tlv.h"
#include "tlvdictionary.h"
#include "tlvparser.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>

namespace {

// A 4 KiB body of small items, the shape of a paged goods or configuration transfer.
QByteArray makeBody()
{
    QByteArray body;
    for (quint16 tag = 1; body.size() < 4096 - 36; ++tag)
        tlv::append(body, tag % 170, QByteArray(32, char(tag)));
    return body;
}

const QByteArray& body()
{
    static const QByteArray b = makeBody();
    return b;
}

void frameBuildAndCheck(benchmark::State& state)
{
    for (auto _ : state) {
        const QByteArray frame = Packet::make(10, QStringLiteral("0123456789"), body());
        PacketReply reply;
        benchmark::DoNotOptimize(reply.parse(frame));
        TLVParser parser(TLVDictionaryRegistry::instance().main);
        parser.parse(reply.body);
        benchmark::DoNotOptimize(parser.count());
    }
    state.SetBytesProcessed(state.iterations() * body().size());
}

void crcAlone(benchmark::State& state)
{
    // Build and check each compute a CRC over the frame: twice the raw CRC is the floor.
    const QByteArray frame = Packet::make(10, QStringLiteral("0123456789"), body());
    for (auto _ : state) {
        benchmark::DoNotOptimize(::crc32(0, reinterpret_cast<const Bytef*>(frame.constData()), uInt(frame.size())));
        benchmark::DoNotOptimize(::crc32(0, reinterpret_cast<const Bytef*>(frame.constData()), uInt(frame.size() - 4)));
    }
    state.SetBytesProcessed(state.iterations() * body().size());
}

BENCHMARK(frameBuildAndCheck);
BENCHMARK(crcAlone);

double nsPerRun(void (*fn)(), int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ratio on its own line, measured in the same process.
    static volatile quint64 sink = 0;
    auto framed = [] {
        const QByteArray f = Packet::make(10, QStringLiteral("0123456789"), body());
        PacketReply reply;
        reply.parse(f);
        TLVParser parser;
        parser.parse(reply.body);
        sink = sink + quint64(parser.count());
    };
    auto raw = [] {
        const QByteArray& b = body();
        sink = sink + ::crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size()));
        sink = sink + ::crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size()));
    };
    const double framedNs = nsPerRun(framed, 2000);
    const double rawNs = nsPerRun(raw, 2000);
    std::printf("frame build+check+TLV parse: %.0f ns per 4 KiB body; two raw CRC-32 passes: %.0f ns; ratio %.2f\n",
                framedNs, rawNs, framedNs / rawNs);
    benchmark::Shutdown();
    return 0;
}
