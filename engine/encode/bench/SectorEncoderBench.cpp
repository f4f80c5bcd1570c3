// Raw sector encoding throughput (Mode 1, Mode 2 form 1 and form 2, each scrambled as
// full raw sectors are sent), against memcpy of the same sectors measured in the same run.
// Encoding must stay a negligible part of a fast disc-at-once write (52x is ~9 MB/s).
#include "engine/encode/SectorEncoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr size_t kSectors = 1024; // a 2.3 MB ring, the size of a writer's ring buffer slice
constexpr size_t kBytes = kSectors * SectorEncoder::kSectorSize;
constexpr double kTargetBytesPerSecond = 1e9;

std::vector<uint8_t>& ring()
{
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(kBytes);
        std::mt19937 rng(1);
        for (auto& b : d)
            b = uint8_t(rng());
        return d;
    }();
    return data;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t>& src = ring();
    std::vector<uint8_t> dst(kBytes);
    size_t n = 0;
    for (auto _ : state) {
        const size_t off = (n++ % kSectors) * SectorEncoder::kSectorSize;
        std::memcpy(dst.data() + off, src.data() + off, SectorEncoder::kSectorSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SectorEncoder::kSectorSize);
}

template <void (SectorEncoder::*Encode)(int32_t, uint8_t*) const> void BM_Encode(benchmark::State& state)
{
    SectorEncoder encoder;
    std::vector<uint8_t>& data = ring();
    size_t n = 0;
    for (auto _ : state) {
        const size_t index = n++ % kSectors;
        uint8_t* sector = data.data() + index * SectorEncoder::kSectorSize;
        (encoder.*Encode)(int32_t(150 + index), sector);
        encoder.scrambleSector(sector);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SectorEncoder::kSectorSize);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Encode<&SectorEncoder::encodeMode1Sector>)->Name("Mode1+scramble");
BENCHMARK(BM_Encode<&SectorEncoder::encodeMode2Form1Sector>)->Name("Mode2Form1+scramble");
BENCHMARK(BM_Encode<&SectorEncoder::encodeMode2Form2Sector>)->Name("Mode2Form2+scramble");

// Console output as usual, plus the throughput of every run kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                throughput[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> throughput;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double memcpyRate = reporter.throughput.count("BM_Memcpy") ? reporter.throughput["BM_Memcpy"] : 0;
    bool met = true;
    std::printf("\nsector encoding, one core:\n");
    for (const auto& [name, rate] : reporter.throughput) {
        if (name == "BM_Memcpy")
            continue;
        const bool ok = rate >= kTargetBytesPerSecond;
        met = met && ok;
        std::printf("  %-22s %7.2f GB/s  %5.3f x memcpy (%.2f GB/s)  %s\n", name.c_str(), rate / 1e9,
            memcpyRate > 0 ? rate / memcpyRate : 0.0, memcpyRate / 1e9, ok ? "ok" : "BELOW 1 GB/s");
    }
    std::printf("target of 1 GB/s: %s\n", met ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
