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
#include "sim/VirtualController.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "util/Numbers.h"

namespace fs = std::filesystem;

namespace {

double Number(const std::string& reply) {
    return std::atof(reply.c_str());
}

double RunOnController(const std::vector<std::string>& compiled, const kvn::MachineSetup& m,
                       const kvn::MotionSettings& s) {
    kvn::sim::VirtualController vc;
    const double r[3] = {kvn::EncoderResolution('X'), kvn::EncoderResolution('Y'),
                         kvn::EncoderResolution('Z')};
    for (int a = 0; a < 3; ++a) {
        vc.SetCountsPerMm(a + 1, r[a]);
        const std::string n = std::to_string(a + 1);
        // The limits download, and the accelerations the controller is set up with.
        const std::string v = kvn::NumText(m.limits.PosVel[a] * r[a] * 0.016666667);
        vc.Command("I" + n + "16=" + v + " I" + n + "22=" + v);
        vc.Command("I" + n + "19=" + kvn::NumText(s.acceleration[a] * r[a] / 1e6));
    }
    vc.SetToolChangeMs(s.toolChangeSeconds * 1000);
    for (const char* c : {"close A", "P1=0 P2=0 P4=0", "P3=0", "delete gather", "delete trace",
                          "define rot 1000", "b0r"})
        vc.Command(c);
    vc.Command("close open rot");
    for (const std::string& c :
         {std::string("P3=0 P13=0"), "P30=" + m.horizontal.headClearance,
          "P33=" + m.horizontal.routerClearance + " P34=" + m.horizontal.routerVelocity,
          std::string("P80=0"), std::string("I50=0"), std::string("P5=0")})
        vc.Command(c);
    vc.Command("close");

    size_t index = 1; // compiled[0] is the placeholder
    bool streaming = true;
    const double tickMs = 1000, stepMs = 5;
    double nextTick = 0;
    while (vc.Now() < 4 * 3600 * 1000.0) {
        if (vc.Now() >= nextTick) {
            nextTick += tickMs;
            if (streaming) {
                vc.Command("close open rot");
                if (Number(vc.Command("pr")) < 50) {
                    for (int k = 0; k < 51 && index < compiled.size(); ++k) {
                        const std::string& line = compiled[index++];
                        if (line == "-END-") {
                            vc.Command("P80=0");
                            vc.Command("M2");
                            vc.Command("Dwell 20");
                            streaming = false;
                            break;
                        }
                        vc.Command(line);
                    }
                }
                vc.Command("close");
            }
        }
        vc.Advance(stepMs);
        if (vc.Var('M', 953) == 1) return vc.Now() / 1000.0;
    }
    return -1;
}

} // namespace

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
            const double actual = RunOnController(compiled, session.Machine(), settings);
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
