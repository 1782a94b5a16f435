// Calibration of the cycle-time estimate against the virtual controller: compiles each demo
// program for a few fields, estimates it, then streams it through the virtual controller set
// up by the home's function files (as the station's start-up sets it up) the way the station
// does (preparation, per-program parameters, batches of up to 51 lines every
// second while fewer than 50 are pending, the tail) on the simulated clock, and prints the
// estimate beside the time from the first line to the end of the program (M953).
//
//   bench_cycle_calibration [HOME]      (default: the demo home)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/StreamProgram.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "config/Settings.h"
#include "log/CompileStatusLog.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "util/Numbers.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::string home = argc > 1 ? argv[1] : KVN_DEMO_HOME;
    kvn::SetAppDir(home + "/");
    kvn::CompileStatusLog log;
    kvn::CompilerSession session(log);
    session.LoadMachine();
    const kvn::MotionSettings settings = kvn::ReadMotionSettings(session.Machine());

    std::vector<fs::path> programs;
    for (const auto& e : fs::directory_iterator(fs::path(home) / "programs"))
        if (e.is_regular_file() && !e.path().has_extension()) programs.push_back(e.path());
    std::sort(programs.begin(), programs.end());
    // And a long routing program: a zigzag of 2 mm steps, 6000 lines.
    const fs::path route = fs::temp_directory_path() / "kvn-calibration-ROUTE";
    {
        std::ofstream out(route);
        out << "G71 X1800 Y600 Z38\n(LONG ROUTING)\nG88 X100 Y100 Z38 P5 T29 F8000\n";
        for (int i = 1; i <= 6000; ++i) {
            const int row = i / 700, col = i % 700;
            out << "G1 X" << 100 + (row % 2 ? 700 - col : col) * 2.0 << " Y"
                << 100 + row * 20 + (i % 2) * 2.0 << "\n";
        }
    }
    programs.push_back(route);

    std::printf("| Program | Field | Lines | Estimate (s) | Virtual controller (s) | Difference | "
                "Remaining, at line starts (s per s) |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    double worst = 0;
    for (const auto& p : programs) {
        for (int field : {1, 2, 7, 12}) {
            auto lines = session.CompileLines(p.string(), field);
            if (!lines) continue;
            std::vector<std::string> compiled{""};
            compiled.insert(compiled.end(), lines->begin(), lines->end());
            const kvn::Toolpath path = kvn::ReadToolpath(compiled, session.Machine(), field);
            const kvn::CycleEstimate e = kvn::EstimateCycleTime(path, settings);
            const double estimate = e.total;
            // The remaining time as the progress strip reads it at each streaming tick: the
            // estimate less the estimated end of the line before the executing one.
            std::vector<std::pair<double, double>> remaining;
            const double actual = kvn::test::StreamProgram(
                compiled, session.Machine(), home + "/functions/", {}, [&](double t, int line) {
                    if (line < 1 || static_cast<size_t>(line) >= e.lineSeconds.size()) return;
                    remaining.emplace_back(t,
                                           estimate - e.lineSeconds[static_cast<size_t>(line - 1)]);
                });
            const double diff = actual > 0 ? (estimate - actual) / actual * 100 : 0;
            worst = std::max(worst, std::fabs(diff));
            // Over the run as a whole, and the slowest and fastest five-second stretch.
            double lo = 1e9, hi = -1e9;
            for (size_t i = 0; i + 5 < remaining.size(); ++i) {
                const double slope = (remaining[i].second - remaining[i + 5].second) /
                                     (remaining[i + 5].first - remaining[i].first);
                lo = std::min(lo, slope);
                hi = std::max(hi, slope);
            }
            const double overall = remaining.size() > 1
                                       ? (remaining.front().second - remaining.back().second) /
                                             (remaining.back().first - remaining.front().first)
                                       : 0;
            char falls[64] = "-";
            if (lo <= hi)
                std::snprintf(falls, sizeof falls, "%.2f (%.2f..%.2f)", overall, lo, hi);
            else if (remaining.size() > 1)
                std::snprintf(falls, sizeof falls, "%.2f", overall);
            std::printf("| %s | %d | %zu | %.1f | %.1f | %+.1f %% | %s |\n",
                        p.filename().string().c_str(), field, compiled.size() - 1, estimate, actual,
                        diff, falls);
        }
    }
    std::printf("\nLargest difference: %.1f %%\n", worst);
    fs::remove(route);
    return 0;
}
