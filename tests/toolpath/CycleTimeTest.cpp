#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/Config.h"
#include "machine/MachineSetup.h"
#include "support/ScratchDir.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"

namespace kvn {
namespace {

MotionSettings Settings() {
    MotionSettings s;
    for (int a = 0; a < 3; ++a) {
        s.positioning[a] = 1000; // mm/s
        s.acceleration[a] = 2000;
    }
    s.toolChangeSeconds = 1.5;
    s.horizontalClearance = 10;
    return s;
}

ToolpathMove Move(MoveKind kind, Point3 from, Point3 to, double feed = 0) {
    ToolpathMove m;
    m.kind = kind;
    m.from = from;
    m.to = to;
    m.feed = feed;
    return m;
}

// A line runs once it has arrived: batches of 51 lines a second, sent only while fewer than
// 50 wait in the buffer.
TEST(CycleTime, LinesRunNoFasterThanTheStationSendsThem) {
    const auto path = [](int lines, double length) {
        Toolpath p;
        p.lines.assign(static_cast<size_t>(lines) + 1, "");
        for (int i = 1; i <= lines; ++i) {
            ToolpathMove m = Move(MoveKind::Feed, {0, 0, 0}, {length, 0, 0}, 6000);
            m.line = i;
            p.moves.push_back(m);
        }
        return p;
    };
    const double tiny = 2 * std::sqrt(0.01 / 2000.0); // 0.0045 s a line
    // 200 quick lines: four batches, at 0, 1, 2 and 3 s; the last line ends just after 3 s.
    const CycleEstimate quick = EstimateCycleTime(path(200, 0.01), Settings());
    EXPECT_NEAR(quick.total, 3 + (200 - 153) * tiny, 1e-9);
    EXPECT_NEAR(quick.lineSeconds[51], 51 * tiny, 1e-9);
    EXPECT_NEAR(quick.lineSeconds[52], 1 + tiny, 1e-9) << "line 52 waits for the second batch";
    // Slow lines keep the buffer full: the motion alone counts.
    const CycleEstimate slow = EstimateCycleTime(path(200, 100), Settings());
    const double each = 100 / 100.0 + 100.0 / 2000; // 100 mm at 100 mm/s, ramps
    EXPECT_NEAR(slow.total, 200 * each, 1e-6);
}

TEST(CycleTime, MovesRunTrapezoidalProfiles) {
    ToolpathMove arc = Move(MoveKind::Arc, {2, 0, 0}, {-2, 0, 0}, 6000);
    arc.radius = 2;
    arc.sweep = std::acos(-1.0);
    ToolpathMove stroke = Move(MoveKind::HorizontalStroke, {0, 0, 0}, {0, 40, 0});
    stroke.axis = 1;
    stroke.depth = 30;
    stroke.feed = 40 * 60; // "P31=40" is in mm/s
    ToolpathMove drill = Move(MoveKind::DrillStroke, {0, 0, -100}, {0, 0, -50}, 3000);
    struct Case {
        const char* name;
        ToolpathMove move;
        double seconds;
    };
    const std::vector<Case> cases = {
        // 1000 mm at 100 mm/s, 0.05 s lost ramping up and down at 2000 mm/s².
        {"long feed move reaches its feed", Move(MoveKind::Feed, {0, 0, 0}, {1000, 0, 0}, 6000),
         10.05},
        {"short feed move never reaches it", Move(MoveKind::Feed, {0, 0, 0}, {1, 0, 0}, 6000),
         2 * std::sqrt(1 / 2000.0)},
        {"feed below 100 is metres per minute", Move(MoveKind::Feed, {0, 0, 0}, {1000, 0, 0}, 6),
         10.05},
        {"feed move on no axis's velocity beyond its own",
         Move(MoveKind::Feed, {0, 0, 0}, {0, 3000, 0}, 120000), 3 + 0.5},
        // Y needs 1 s at 1000 mm/s plus 0.5 s of ramps; X is done before.
        {"positioning ends with the slowest axis", Move(MoveKind::Rapid, {0, 0, 0}, {100, 1000, 0}),
         1.5},
        {"a saw cut is a feed move", Move(MoveKind::SawCut, {0, 0, 0}, {1000, 0, 0}, 6000), 10.05},
        // Radius 2 at 2000 mm/s² allows sqrt(4000) mm/s on the half circle of 2 pi mm.
        {"small arc slowed by its radius", arc,
         2 * std::acos(-1.0) / std::sqrt(4000.0) + std::sqrt(4000.0) / 2000},
        // 40 mm (clearance 10 + depth 30) at 40 mm/s, back at positioning speed.
        {"horizontal stroke", stroke, 1 + 40 / 2000.0 + 2 * std::sqrt(40 / 2000.0)},
        // 50 mm down at 50 mm/s, up again positioning.
        {"drilling stroke", drill, 1 + 50 / 2000.0 + 2 * std::sqrt(50 / 2000.0)},
        {"tool change", Move(MoveKind::ToolChange, {}, {}), 1.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MoveSeconds(c.move, Settings()), c.seconds, 1e-9) << c.name;
}

TEST(CycleTime, CumulativeSecondsPerCompiledLine) {
    MachineSetup m;
    m.tools = ToolTable(2, ToolRec{});
    m.tools[1].ToolKind = kBlindDrill;
    const std::vector<std::string> lines = {"",
                                            "",
                                            "P1= 1 M1",
                                            "P31=40",
                                            "G81U-100.0X100.0Y0.0Z-50.0F3000A1",
                                            "G81U-100.0X100.0Y0.0Z-50.0A1",
                                            "-END-"};
    const Toolpath path = ReadToolpath(lines, m, 1);
    const CycleEstimate e = EstimateCycleTime(path, Settings());
    ASSERT_EQ(e.lineSeconds.size(), lines.size());
    EXPECT_EQ(e.lineSeconds[0], 0);
    EXPECT_EQ(e.lineSeconds[3], 0) << "no motion before the first stroke";
    const double stroke = 1 + 50 / 2000.0 + 2 * std::sqrt(50 / 2000.0);
    // Tool change, up to the clearance plane from 0, across 100 mm, the stroke.
    const double first = 1.5 + 2 * std::sqrt(100 / 2000.0) * 2 + stroke;
    EXPECT_NEAR(e.lineSeconds[4], first, 1e-9);
    EXPECT_NEAR(e.lineSeconds[5] - e.lineSeconds[4], stroke, 1e-9) << "same spindle, same place";
    EXPECT_EQ(e.lineSeconds[6], e.lineSeconds[5]);
    EXPECT_EQ(e.total, e.lineSeconds.back());
    // Straight from the lines, keeping no moves: the same figures.
    EXPECT_EQ(EstimateCycleTime(lines, m, Settings()).lineSeconds, e.lineSeconds);
}

TEST(CycleTime, SettingsComeFromTheLimitsAndMachineData) {
    test::ScratchDir dir("kvn_cycle");
    const std::string previous = AppDir();
    SetAppDir(dir.Dir());
    WriteIni("MachineData", "AccelerationY", "500");
    WriteIni("MachineData", "ToolChangeTime", "3");
    MachineSetup m;
    m.limits.PosVel[0] = 60; // metres per minute, as the controller gets it
    m.horizontal.headClearance = " 12";
    const MotionSettings s = ReadMotionSettings(m);
    SetAppDir(previous);
    EXPECT_NEAR(s.positioning[0], 1000, 1e-3);
    EXPECT_EQ(s.positioning[1], 1000) << "unset velocity: the controller's default";
    EXPECT_EQ(s.acceleration[0], 2000);
    EXPECT_EQ(s.acceleration[1], 500);
    EXPECT_EQ(s.toolChangeSeconds, 3);
    EXPECT_EQ(s.horizontalClearance, 12);
    EXPECT_EQ(CycleTimeText(125.4), "Estimated cycle time: 2 min 05 s");
    EXPECT_EQ(CycleTimeText(3725), "Estimated cycle time: 1 h 02 min 05 s");
}

} // namespace
} // namespace kvn
