// Reads a large compiled file back into its toolpath and estimates its cycle time: compiled
// files of 10,000, 100,000 and 1,000,000 lines (drilling strokes with several spindles,
// routed contours with lines and arcs, saw cuts), from the file on disk to the estimate.
// Reports lines per second and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "compiler/CompiledFile.h"
#include "machine/MachineSetup.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"

namespace {

std::string MakeCompiled(int lines) {
    std::string text = "\r\nP1= 1 M1\r\nP31=40\r\n";
    for (int i = 0; i < lines - 4; ++i) {
        const int x = 50 + (i * 7) % 1800, y = 450 + (i * 13) % 700;
        const std::string p = "X" + std::to_string(x) + ".0Y" + std::to_string(y) + ".0";
        switch (i % 8) {
        case 0:
            text += "G81U-114.0" + p + "Z-76.0F3000A31\r\n";
            break;
        case 1:
            text += "G81U-114.0" + p + "Z-76.0A126976\r\n";
            break;
        case 2:
            text += "G88U-133.0" + p + "Z-102.0R6F6000S18B8\r\n";
            break;
        case 3:
        case 4:
            text += "G1 " + p + "Z-102.0F6000\r\n";
            break;
        case 5:
            text += "G2 " + p + " I20 J0Z-102.0F6000B1\r\n";
            break;
        case 6:
            text += "G03R 25" + p + "Z-102.0F 6000\r\n";
            break;
        default:
            text += "G85U-73.0" + p + "Z-44.0Q" + std::to_string(x + 400) + ".0F8000B4\r\n";
            break;
        }
    }
    return text + "-END-\r\n";
}

void BM_ReadAndEstimate(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto path =
        std::filesystem::temp_directory_path() /
        ("kvn_bench_toolpath_" + std::to_string(::getpid()) + "_" + std::to_string(lines) + ".CP1");
    std::ofstream(path, std::ios::binary) << MakeCompiled(lines);
    kvn::MachineSetup machine;
    machine.tools = kvn::ToolTable(40);
    const kvn::MotionSettings settings;
    double total = 0;
    for (auto _ : state) {
        auto compiled = kvn::ReadCompiledLines(path.string());
        const kvn::Toolpath toolpath = kvn::ReadToolpath(std::move(*compiled), machine, 1);
        total = kvn::EstimateCycleTime(toolpath, settings).total;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["estimate_h"] = total / 3600;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove(path);
}

} // namespace

// The estimate alone, as the progress of a running entry asks for it: no moves kept.
void BM_EstimateOnly(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto path =
        std::filesystem::temp_directory_path() /
        ("kvn_bench_estimate_" + std::to_string(::getpid()) + "_" + std::to_string(lines) + ".CP1");
    std::ofstream(path, std::ios::binary) << MakeCompiled(lines);
    kvn::MachineSetup machine;
    machine.tools = kvn::ToolTable(40);
    const kvn::MotionSettings settings;
    for (auto _ : state) {
        const auto compiled = kvn::ReadCompiledLines(path.string());
        benchmark::DoNotOptimize(kvn::EstimateCycleTime(*compiled, machine, settings).total);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove(path);
}

BENCHMARK(BM_EstimateOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndEstimate)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
