#pragma once
// Runs a compiled program on the virtual controller the way the station streams it: the
// controller set up as the station's start-up sets it (the function files the home's LOADER
// list names, so its motors accelerate as that home says, whatever the estimate assumes), the
// limits download of Start, the buffer's preparation, the per-program parameters, batches of
// up to 51 lines every second while fewer than 50 are pending, the tail. Returns the simulated
// seconds from the start to the end of the program (M953), or -1 when it does not end within
// four hours.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "machine/MachineSetup.h"
#include "sim/VirtualController.h"
#include "util/Numbers.h"

namespace kvn::test {

// The lines of the function files that the home's list (functions/LOADER) names, comments
// and blank lines left out: what the station downloads at initialisation.
inline std::vector<std::string> InitialisationLines(const std::string& functionsDir) {
    auto lines = [](const std::string& path) {
        std::vector<std::string> out;
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) {
            if (const auto semi = l.find(';'); semi != std::string::npos) l.erase(semi);
            while (!l.empty() && (l.back() == '\r' || l.back() == ' '))
                l.pop_back();
            if (!l.empty()) out.push_back(l);
        }
        return out;
    };
    std::vector<std::string> out;
    for (const std::string& name : lines(functionsDir + "LOADER"))
        for (std::string& l : lines(functionsDir + name))
            out.push_back(std::move(l));
    return out;
}

// extraInit: commands sent after the function files (a machine set up otherwise). onTick, when
// given, hears at every streaming tick the simulated seconds and the compiled line the
// controller executes (sent less pending; 0 before the first).
inline double StreamProgram(const std::vector<std::string>& compiled, const MachineSetup& m,
                            const std::string& functionsDir,
                            const std::vector<std::string>& extraInit = {},
                            const std::function<void(double, int)>& onTick = {}) {
    sim::VirtualController vc;
    for (const std::string& l : InitialisationLines(functionsDir))
        vc.Command(l);
    for (const std::string& l : extraInit)
        vc.Command(l);
    const double r[3] = {EncoderResolution('X'), EncoderResolution('Y'), EncoderResolution('Z')};
    for (int a = 0; a < 3; ++a) {
        vc.SetCountsPerMm(a + 1, r[a]);
        const std::string n = std::to_string(a + 1);
        const std::string v = NumText(m.limits.PosVel[a] * r[a] * 0.016666667);
        vc.Command("I" + n + "16=" + v + " I" + n + "22=" + v);
    }
    vc.Command("&1%100");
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
    int sent = 0;     // compiled lines sent
    bool streaming = true;
    double nextTick = 0;
    while (vc.Now() < 4 * 3600 * 1000.0) {
        // The station asks "pr" on every tick, also after the tail went out.
        if (vc.Now() >= nextTick) {
            nextTick += 1000;
            if (streaming) vc.Command("close open rot");
            const int pending = std::atoi(vc.Command("pr").c_str());
            if (onTick) onTick(vc.Now() / 1000.0, std::max(0, sent - pending));
            if (streaming && pending < 50) {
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
                    ++sent;
                }
            }
            vc.Command("close");
        }
        vc.Advance(5);
        if (vc.Var('M', 953) == 1) return vc.Now() / 1000.0;
    }
    return -1;
}

} // namespace kvn::test
