// Compiles the same drilling statements ("G81 X1 Y1 Z1 T1") once all on one line and once on
// lines of their own, 8,000 and 64,000 of them. The time per statement of the two forms must
// stay within a constant factor of each other: a line's cost is linear in its length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"

namespace {

void Compile(benchmark::State& state, bool oneLine) {
    const int statements = static_cast<int>(state.range(0));
    kvn::SetAppDir(std::string(KVN_DEMO_HOME) + "/");
    std::string text = "G71 X2000 Y800 Z18\r\n";
    for (int i = 0; i < statements; ++i)
        text += oneLine ? "G81 X1 Y1 Z1 T1 " : "G81 X1 Y1 Z1 T1\r\n";
    text += "\r\n";
    const auto path = std::filesystem::temp_directory_path() /
                      ("kvn_bench_one_line_" + std::to_string(::getpid()) + ".NC");
    std::ofstream(path, std::ios::binary) << text;

    kvn::CompileStatusLog log;
    kvn::CompilerSession session(log);
    session.LoadMachine();
    for (auto _ : state) {
        log.Write("");
        auto lines = session.CompileLines(path.string(), 3);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * statements);
    std::filesystem::remove(path);
}

void BM_OneLine(benchmark::State& state) {
    Compile(state, true);
}
void BM_SeparateLines(benchmark::State& state) {
    Compile(state, false);
}

} // namespace

BENCHMARK(BM_OneLine)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeparateLines)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
