// The drilling optimizer on generated panels (system rows, hinge cups, through holes, edge
// dowels, a few gang strokes) drilled by a twenty-odd spindle head, from 500 to 10,000 holes,
// and the dense reference where it finishes in reasonable time.
//
//   bench_optimizer                      all sizes
//   bench_optimizer --benchmark_filter=Dense
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "../tests/optimizer/DenseReference.h"
#include "../tests/optimizer/DrillHead.h"
#include "log/CompileStatusLog.h"
#include "optimizer/OptimizeDrilling.h"

// Heap in use and its peak, for the peak memory of one optimization.
namespace {
std::atomic<std::size_t> gInUse{0}, gPeak{0};

void Count(std::size_t n) {
    const std::size_t now = gInUse += n;
    std::size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

// The replacements below pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Count(malloc_usable_size(p));
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    gInUse -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace kvn;

struct Fixture {
    ToolTable head = testing::DrillHead();
    LimitsRec limits = testing::HeadLimits();
};

template <bool Dense> void Optimize(benchmark::State& state) {
    static Fixture f;
    const int holes = static_cast<int>(state.range(0));
    const OptimizerInput panel = testing::GeneratePanel(holes, 7u, f.head, f.limits);
    std::size_t strokes = 0, cliques = 0, peak = 0;
    double travel = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OptimizerInput in = panel;
        CompileStatusLog log;
        const std::size_t base = gInUse.load();
        gPeak = base;
        state.ResumeTiming();
        OptimizerResult r;
        if constexpr (Dense)
            r = dense::OptimizeDrilling(std::move(in), log).result;
        else
            r = OptimizeDrilling(std::move(in), log);
        state.PauseTiming();
        strokes = r.hits.size();
        cliques = static_cast<std::size_t>(r.cliqueCount);
        travel = r.headTravel;
        peak = gPeak.load() - base;
        benchmark::DoNotOptimize(r);
        r = {};
        state.ResumeTiming();
    }
    state.counters["holes"] = holes;
    state.counters["strokes"] = static_cast<double>(strokes);
    state.counters["cliques"] = static_cast<double>(cliques);
    state.counters["travel_m"] = travel / 1000;
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

BENCHMARK(Optimize<false>)
    ->Name("Optimizer")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Optimize<true>)
    ->Name("DenseReference")
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
