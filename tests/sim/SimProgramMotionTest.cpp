// The program motion of the virtual controller: moves on their path, on a trapezoidal
// profile, with the tool change and horizontal strokes the compiled lines ask for.
#include "sim/VirtualController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kvn::sim {
namespace {

struct Sample {
    double t, x, y, z;
};

class ProgramMotion : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* c : {"close A", "define rot 1000", "b0r"})
            vc.Command(c);
    }
    // Queues the lines and the tail, runs to the end in 1 ms steps; returns the samples.
    std::vector<Sample> Run(const std::vector<std::string>& lines) {
        vc.Command("close open rot");
        for (const auto& l : lines)
            EXPECT_EQ(vc.Command(l), std::string(1, kAck)) << l;
        vc.Command("M2");
        vc.Command("close");
        std::vector<Sample> out;
        const double start = vc.Now();
        while (vc.Var('M', 953) == 0 && vc.Now() - start < 600000) {
            vc.Advance(1);
            out.push_back({vc.Now() - start, vc.Motor(1).pos, vc.Motor(2).pos, vc.Motor(3).pos});
        }
        return out;
    }
    VirtualController vc;
};

TEST_F(ProgramMotion, ArcsMoveOnTheirCircle) {
    // From (100, 0) about (100, 50) to (150, 50): a quarter turn to increasing angles.
    const auto s = Run({"G88U0.0X100.0Y0.0Z0.0F6000B8", "G02I0J50K0X150.0Y50.0Z0.0F6000"});
    int onArc = 0;
    for (const auto& p : s) {
        if (p.y <= 0) continue;
        ++onArc;
        EXPECT_NEAR(std::hypot(p.x - 1000, p.y - 500), 500, 1e-6) << "at " << p.t << " ms";
        EXPECT_GE(p.x, 1000 - 1e-6);
    }
    EXPECT_GT(onArc, 100);
    EXPECT_NEAR(s.back().x, 1500, 1e-6);
    EXPECT_NEAR(s.back().y, 500, 1e-6);
}

TEST_F(ProgramMotion, FeedMovesRampUpAndDown) {
    // 1000 mm at 100 mm/s with 2000 mm/s² (the default): 10 s plus 50 ms of ramps.
    const auto s = Run({"G01X1000.0Y0.0Z0.0F6000"});
    EXPECT_NEAR(s.back().t, 10050, 1.5);
    const auto at = [&](double t) {
        return *std::find_if(s.begin(), s.end(), [t](const Sample& p) { return p.t >= t; });
    };
    EXPECT_NEAR(at(25).x, 0.02 * 25 * 25 / 2, 1e-6) << "still accelerating";
    EXPECT_NEAR(at(5000).x - at(4000).x, 1000, 1e-6) << "at the feed: 100 mm/s";
    // A lower acceleration stretches the ramps.
    vc.Command("I119=0.005");
    vc.Command("M953=0");
    const auto back = Run({"G01X0.0Y0.0Z0.0F6000"});
    EXPECT_NEAR(back.back().t, 10200, 1.5);
}

TEST_F(ProgramMotion, AFeedOverrideChangeRescalesTheMoveUnderWay) {
    // 1000 mm at 100 mm/s: 1 count per ms at 100 %.
    vc.Command("close open rot");
    vc.Command("G01X1000.0Y0.0Z0.0F6000");
    vc.Command("M2");
    vc.Command("close");
    const double start = vc.Now();
    vc.Advance(2000);
    const struct {
        const char* command;
        double countsPerSecond;
    } steps[] = {{"&1%50", 500}, {"&1%150", 1500}, {"&1%10", 100}, {"&1%100", 1000}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(vc.Command(step.command), std::string(1, kAck));
        const double before = vc.Motor(1).pos;
        vc.Advance(1000);
        EXPECT_NEAR(vc.Motor(1).pos - before, step.countsPerSecond, 1e-6);
    }
    EXPECT_EQ(vc.Command("%"), "100" + std::string(1, kCr) + kAck);
    // The path is the same whatever the rate: it still ends where it was going.
    for (int ms = 0; ms < 20000 && vc.Var('M', 953) == 0; ++ms)
        vc.Advance(1);
    EXPECT_NEAR(vc.Motor(1).pos, 10000, 1e-6);
    // 6 s ran 2000 + 3100 ms of the 10050 ms profile; the rest at 100 %.
    EXPECT_NEAR(vc.Now() - start, 6000 + 10050 - 5100, 2);
}

TEST_F(ProgramMotion, ToolChangesAndHorizontalStrokes) {
    const std::vector<std::string> same = {"G81U0.0X10.0Y0.0Z0.0A1", "G81U0.0X20.0Y0.0Z0.0A1"};
    const std::vector<std::string> other = {"G81U0.0X10.0Y0.0Z0.0A1", "G81U0.0X20.0Y0.0Z0.0A2"};
    const double a = Run(same).back().t;
    VirtualController fresh;
    std::swap(vc, fresh);
    SetUp();
    const double b = Run(other).back().t;
    EXPECT_NEAR(b - a, 1500, 1.5) << "one more spindle selection";

    // Clearance P30 plus depth H at P31 mm/s along +Y for G08, and back.
    vc.Command("P30=10");
    vc.Command("M953=0");
    const auto s = Run({"P31=40", "G08U0.0X0.0Y-100.0Z5.0H30.0A8"});
    // The farthest the head gets once it stands at the stroke's start.
    auto at = std::find_if(s.begin(), s.end(), [](const Sample& p) { return p.y <= -1000; });
    ASSERT_NE(at, s.end());
    double farthest = -1e9;
    for (; at != s.end(); ++at)
        farthest = std::max(farthest, at->y);
    EXPECT_NEAR(farthest, -600, 0.01);
    EXPECT_NEAR(s.back().y, -1000, 1e-6);
}

} // namespace
} // namespace kvn::sim
