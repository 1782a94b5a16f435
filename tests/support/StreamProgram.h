#pragma once
// Runs a compiled program on the virtual controller the way the station streams it: the
// limits download and the controller's accelerations, the buffer's preparation, the
// per-program parameters, batches of up to 51 lines every second while fewer than 50 are
// pending, the tail. Returns the simulated seconds from the start to the end of the program
// (M953), or -1 when it does not end within four hours.
#include <cstdlib>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "machine/MachineSetup.h"
#include "sim/VirtualController.h"
#include "toolpath/CycleTime.h"
#include "util/Numbers.h"

namespace kvn::test {

inline double StreamProgram(const std::vector<std::string>& compiled, const MachineSetup& m,
                            const MotionSettings& s) {
    sim::VirtualController vc;
    const double r[3] = {EncoderResolution('X'), EncoderResolution('Y'), EncoderResolution('Z')};
    for (int a = 0; a < 3; ++a) {
        vc.SetCountsPerMm(a + 1, r[a]);
        const std::string n = std::to_string(a + 1);
        const std::string v = NumText(m.limits.PosVel[a] * r[a] * 0.016666667);
        vc.Command("I" + n + "16=" + v + " I" + n + "22=" + v);
        vc.Command("I" + n + "19=" + NumText(s.acceleration[a] * r[a] / 1e6));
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
    double nextTick = 0;
    while (vc.Now() < 4 * 3600 * 1000.0) {
        if (streaming && vc.Now() >= nextTick) {
            nextTick += 1000;
            vc.Command("close open rot");
            if (std::atof(vc.Command("pr").c_str()) < 50) {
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
        vc.Advance(5);
        if (vc.Var('M', 953) == 1) return vc.Now() / 1000.0;
    }
    return -1;
}

} // namespace kvn::test
