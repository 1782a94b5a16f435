// Compensation speed on generated programs of 1,000 to 100,000 moves: one long contour of
// lines and half-circle bumps, closed or open, offset to either side, and the same moves
// without an offset (written through the writer only).
#include "cutcomp/CutterCompensator.h"
#include "log/CompileStatusLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Fmt(const char* f, double a, double b, double c = 0, double d = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

// A wavy band: out along y = 0 and back along y = -20, each stretch a line of 5 then a
// half-circle bump of radius 2.5 (bumps up on the way out, down on the way back). Written G3
// runs clockwise, so the outward bumps (over the top, left to right) are G3.
std::vector<std::string> Program(int moves, bool closed, double off) {
    std::vector<std::string> s{"", "P1= 1 M1"};
    s.push_back(Fmt("G88U10.0X0.0Y0.0Z-6.0R%gF3000S18", off, 0));
    const int half = moves / 2;
    int written = 0;
    double x = 0;
    for (int i = 0; written < half; ++i) {
        s.push_back(Fmt("G01X%.3fY0.0Z-6.0F3000", x + 5, 0));
        s.push_back(Fmt("G03I2.5J0K0X%.3fY0.0Z-6.0F 3000", x + 10, 0));
        x += 10;
        written += 2;
    }
    s.push_back(Fmt("G01X%.3fY-20.0Z-6.0F3000", x, 0));
    ++written;
    while (written < moves - 1) {
        s.push_back(Fmt("G01X%.3fY-20.0Z-6.0F3000", x - 5, 0));
        s.push_back(Fmt("G03I-2.5J0K0X%.3fY-20.0Z-6.0F 3000", x - 10, 0));
        x -= 10;
        written += 2;
    }
    if (closed) {
        s.push_back(Fmt("G01X0.0Y-20.0Z-6.0F3000", 0, 0));
        s.push_back("G01X0.0Y0.0Z-6.0F3000");
    }
    s.push_back("G81U10.0X5.0Y5.0Z-3.0F2000");
    s.push_back("-END-");
    return s;
}

void Compensate(benchmark::State& state, bool closed, double off) {
    const int moves = static_cast<int>(state.range(0));
    const std::vector<std::string> program = Program(moves, closed, off);
    kvn::CutterCompensator comp;
    kvn::CompileStatusLog log;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> list = program;
        state.ResumeTiming();
        comp.CompensateProgram(list, log);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * moves);
    state.counters["moves"] = moves;
}

void ClosedRight(benchmark::State& s) {
    Compensate(s, true, 1.0);
}
void ClosedLeft(benchmark::State& s) {
    Compensate(s, true, -1.0);
}
void OpenRight(benchmark::State& s) {
    Compensate(s, false, 1.0);
}
void Uncompensated(benchmark::State& s) {
    Compensate(s, true, 0.0);
}

BENCHMARK(ClosedRight)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ClosedLeft)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenRight)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Uncompensated)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
