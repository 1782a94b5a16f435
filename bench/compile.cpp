// Compiles generated hole-free programs (routing, sawing, line boring, expressions) of
// 1,000, 10,000 and 100,000 statements, and programs of straight routing moves only (the
// paired peer benchmark's work) of 100,000 and 1,000,000 moves with the compensation on;
// reports statements per second and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"

namespace {

// Builds a program text of exactly `statements` statements when there are more than three;
// otherwise only the three header statements are returned.
std::string MakeProgram(int statements) {
    std::string text = "G71 X2000 Y800 Z18\r\n(GENERATED PANEL)\r\nG150(SIZES) A=32 B=9 C=L/2\r\n";
    // The three header statements (the G71 sizes, the comment and the G150 line) count toward the
    // total, so generation starts at 3.
    int n = 3;
    int i = 0;
    while (n < statements) {
        // The coordinates stay within 50..1849 and 50..749. For example, i = 7 gives x = 99 and y
        // = 141, and 7 % 6 = 1 writes "G1 X199 Y141 U5".
        const int x = 50 + (i * 7) % 1800;
        const int y = 50 + (i * 13) % 700;
        switch (i % 6) {
        case 0:
            text += "G88 X" + std::to_string(x) + " Y" + std::to_string(y) +
                    " Z6 P5 T28 F6000 S18000 G41\r\n";
            break;
        case 1:
            text += "G1 X" + std::to_string(x + 100) + " Y" + std::to_string(y) + " U5\r\n";
            break;
        case 2:
            text += "G1 X" + std::to_string(x + 100) + " Y" + std::to_string(y + 50) + "\r\n";
            break;
        case 3:
            text += "G85 X0 Y" + std::to_string(y) + " Z4 Q=L-A T27\r\n";
            break;
        case 4:
            text += "G186 X" + std::to_string(x) + " Y37 Z13 J133 K32 T1\r\n";
            break;
        default:
            text += "G81 P5 T1 Z=B X=C-" + std::to_string(i % 100) + " Y=A*2\r\n";
            break;
        }
        ++n;
        ++i;
    }
    return text;
}

// One contour of straight moves, as the peer benchmark writes it.
std::string MakeRoutingProgram(int moves) {
    std::string text = "G71 X2000 Y800 Z18\r\n(PEER BENCHMARK)\r\nG88 X10 Y10 Z6 P5 T28 F6000\r\n";
    // This reserves about 20 characters per move, so the loop's appends rarely reallocate.
    text.reserve(static_cast<size_t>(moves) * 20 + 100);
    for (int i = 0; i < moves; ++i)
        text += "G1 X" + std::to_string(10 + (i * 7) % 1900) + " Y" +
                std::to_string(10 + (i * 13) % 700) + "\r\n";
    return text;
}

// The program is written once to a temporary file named after the statement count, and each
// iteration compiles that file from disk.
void CompileLoop(benchmark::State& state, const std::string& program, bool compensation) {
    const int statements = static_cast<int>(state.range(0));
    kvn::SetAppDir(std::string(KVN_DEMO_HOME) + "/");
    const auto path = std::filesystem::temp_directory_path() /
                      ("kvn_bench_" + std::to_string(statements) + ".NC");
    std::ofstream(path, std::ios::binary) << program;

    kvn::CompileStatusLog log;
    kvn::CompilerSession session(log);
    session.LoadMachine();
    // This is set after LoadMachine, so it overrides whatever the loaded machine holds.
    session.Machine().compensation = compensation;
    std::string text;
    for (auto _ : state) {
        log.Write("");
        session.CompileText(path.string(), 3, text);
        benchmark::DoNotOptimize(text);
    }
    // Counting statements as items makes the reported rate statements per second.
    state.SetItemsProcessed(state.iterations() * statements);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB. It is the process peak so
    // far, including earlier runs.
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove(path);
}

void BM_Compile(benchmark::State& state) {
    // The compiler alone.
    CompileLoop(state, MakeProgram(static_cast<int>(state.range(0))), false);
}

// Straight moves only, with the compensation switched on.
void BM_CompileRouting(benchmark::State& state) {
    CompileLoop(state, MakeRoutingProgram(static_cast<int>(state.range(0))), true);
}

} // namespace

BENCHMARK(BM_Compile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// These sizes are ten times larger than BM_Compile's, because one-line moves are cheap per
// statement.
BENCHMARK(BM_CompileRouting)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
