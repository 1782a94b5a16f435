// Calibration of the cycle-time estimate against the virtual controller: compiles each demo
// program for a few fields, estimates it, then streams it through the virtual controller the
// way the station does (preparation, per-program parameters, batches of up to 51 lines every
// second while fewer than 50 are pending, the tail) on the simulated clock, and prints the
// estimate beside the time from the first line to the end of the program (M953).
//
//   bench_cycle_calibration [HOME]      (default: the demo home)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "config/Settings.h"
#include "log/CompileStatusLog.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "util/Numbers.h"
#include "../tests/support/StreamProgram.h"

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

    std::printf("| Program | Field | Lines | Estimate (s) | Virtual controller (s) | Difference |\n");
    std::printf("|---|---|---|---|---|---|\n");
    double worst = 0;
    for (const auto& p : programs) {
        for (int field : {1, 2, 7, 12}) {
            auto lines = session.CompileLines(p.string(), field);
            if (!lines) continue;
            std::vector<std::string> compiled{""};
            compiled.insert(compiled.end(), lines->begin(), lines->end());
            const kvn::Toolpath path = kvn::ReadToolpath(compiled, session.Machine(), field);
            const double estimate = kvn::EstimateCycleTime(path, settings).total;
            const double actual = kvn::test::StreamProgram(compiled, session.Machine(), settings);
            const double diff = actual > 0 ? (estimate - actual) / actual * 100 : 0;
            worst = std::max(worst, std::fabs(diff));
            std::printf("| %s | %d | %zu | %.1f | %.1f | %+.1f %% |\n",
                        p.filename().string().c_str(), field, compiled.size() - 1, estimate,
                        actual, diff);
        }
    }
    std::printf("\nLargest difference: %.1f %%\n", worst);
    return 0;
}
