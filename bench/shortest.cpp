// The shortest head travel sequencing on the generated panels of bench_optimizer: the time
// of the improvement alone (the exact order is built outside the timing) and the travel of
// the head in both orders. After the runs a table of the saving is printed.
//
//   bench_shortest
//   bench_shortest --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "../tests/optimizer/DrillHead.h"
#include "log/CompileStatusLog.h"
#include "optimizer/ChooseCliques.h"
#include "optimizer/Cliques.h"
#include "optimizer/DrillHits.h"
#include "optimizer/EventPump.h"
#include "optimizer/ShortestTour.h"

namespace {

using namespace kvn;

// The points of the head and the two inputs ImproveTour and PathLength need: the order the
// optimizer built, as indices into heads, and the start point x0, y0 from which the travel is
// measured.
struct Sequencing {
    std::vector<TourPoint> heads;
    std::vector<int> exact;
    double x0 = 0, y0 = 0;
};

// The optimizer's stages up to its exact order.
Sequencing ExactOrder(int holes) {
    // Static, so the tool table and the limits are built only once for every hole count and
    // repetition.
    static const ToolTable head = testing::DrillHead();
    static const LimitsRec limits = testing::HeadLimits();
    OptimizerInput in = testing::GeneratePanel(holes, 7u, head, limits);
    CompileStatusLog log;
    const std::function<void()> none;
    EventPump pump(none);
    DrillJob job = PrepareJob(in);
    AssignTools(job, log);
    CoverTable table = FillCoverTable(job, FindCliques(job), pump);
    const std::vector<ChosenRec> chosen = ChooseCliques(table, job.HoleCount(), pump);
    const std::vector<DrillHitRec> hits = BuildHits(job, table, chosen);
    Sequencing s;
    s.exact = SequenceOrder(hits, job, pump);
    s.heads = HeadPoints(table, chosen, hits);
    s.x0 = Scaled(job.L, job.unitFactor);
    s.y0 = Scaled(job.H, job.unitFactor);
    return s;
}

// One line of the printed table for each hole count; bestMs starts at 1e300 so that the first
// timed run always lowers it.
struct Row {
    int holes = 0;
    std::size_t strokes = 0;
    double exact = 0, shortest = 0;
    double bestMs = 1e300;
};
// Keyed by hole count, so main prints the rows in ascending hole count; repetitions of one
// argument reuse the same Row, so bestMs is the least time over all of them.
std::map<int, Row> gRows;

void Improve(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    // The whole optimizer runs here, before the timed loop, so its time is not part of the
    // measurement.
    const Sequencing s = ExactOrder(holes);
    const std::function<void()> none;
    EventPump pump(none);
    Row& row = gRows[holes];
    row.holes = holes;
    row.strokes = s.heads.size();
    std::vector<int> order;
    for (auto _ : state) {
        // Each iteration improves a fresh copy of the exact order; without the reset it would work
        // on the order the last iteration already improved, and that copy is kept out of the
        // timing.
        state.PauseTiming();
        order = s.exact;
        state.ResumeTiming();
        // A clock of its own around the call alone gives bestMs for the table, apart from the
        // library's own figures.
        const auto t0 = std::chrono::steady_clock::now();
        ImproveTour(s.heads, s.x0, s.y0, order, pump);
        const auto t1 = std::chrono::steady_clock::now();
        row.bestMs =
            std::min(row.bestMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        benchmark::DoNotOptimize(order);
    }
    // After the loop, order holds the last iteration's result, which began from s.exact, so it is
    // the improved tour. Lengths are divided by 1000 for metres: 12000 exact and 9000 shortest
    // give a 25 % saving.
    row.exact = PathLength(s.heads, s.x0, s.y0, s.exact);
    row.shortest = PathLength(s.heads, s.x0, s.y0, order);
    state.counters["holes"] = holes;
    state.counters["strokes"] = static_cast<double>(row.strokes);
    state.counters["exact_m"] = row.exact / 1000;
    state.counters["shortest_m"] = row.shortest / 1000;
    state.counters["saving_pct"] = 100 * (1 - row.shortest / row.exact);
}

// Hole counts chosen for about 80, 220, 1,000, 3,000 and 4,000 strokes.
BENCHMARK(Improve)
    ->Name("ShortestTour")
    ->Arg(250)
    ->Arg(800)
    ->Arg(3600)
    ->Arg(11000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

} // namespace

// The table is printed only after RunSpecifiedBenchmarks, from the rows the runs left in gRows; a
// hole count filtered out by the arguments has no row.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\n| holes | strokes | travel exact (m) | travel shortest (m) | saving | time (ms) |\n"
        "|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& [holes, r] : gRows)
        std::printf("| %d | %zu | %.2f | %.2f | %.1f %% | %.1f |\n", r.holes, r.strokes,
                    r.exact / 1000, r.shortest / 1000, 100 * (1 - r.shortest / r.exact), r.bestMs);
    return 0;
}
