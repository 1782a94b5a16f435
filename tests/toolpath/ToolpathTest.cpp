#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toolpath/Toolpath.h"

namespace kvn {
namespace {

ToolRec Tool(int kind, double x, double y, double z, double diameter) {
    ToolRec t;
    t.ToolKind = kind;
    t.XOffset = x;
    t.YOffset = y;
    t.ZOffset = z;
    t.Diameter = diameter;
    return t;
}

MachineSetup SmallMachine() {
    MachineSetup m;
    m.tools = ToolTable(1);
    m.tools.push_back(Tool(kBlindDrill, 0, 0, 70, 5));    // 1
    m.tools.push_back(Tool(kBlindDrill, 32, 0, 70, 5));   // 2
    m.tools.push_back(Tool(kThroughDrill, 64, 0, 70, 8)); // 3
    ToolRec hor = Tool(kHorizontalDrillY, 200, -150, 60, 8);
    hor.C9 = 60;            // Len +Y
    m.tools.push_back(hor); // 4
    m.tools.push_back(ToolRec{});
    m.horizontal.headSize = "100";
    m.horizontal.headClearance = "10";
    return m;
}

Toolpath Read(const std::vector<std::string>& body) {
    std::vector<std::string> lines{"", "", "P1= 1 M1", "P31=40"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("-END-");
    return ReadToolpath(lines, SmallMachine(), 1);
}

std::vector<ToolpathMove> OfKind(const Toolpath& p, MoveKind kind) {
    std::vector<ToolpathMove> out;
    for (const auto& m : p.moves)
        if (m.kind == kind) out.push_back(m);
    return out;
}

TEST(SpindleMask, WordsGiveTheSpindlesOfEachGroup) {
    EXPECT_EQ(SpindlesOfMask("G81U-1.0X1.0Y1.0Z1.0A7"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(SpindlesOfMask("G88U-1.0X1.0Y1.0Z1.0R6F5000B8"), (std::vector<int>{28}));
    // An F right before a mask word is not read as an exponent.
    EXPECT_EQ(SpindlesOfMask("G81X1.0F3000D4"), (std::vector<int>{75}));
    EXPECT_EQ(SpindlesOfMask("G81X1.0A8388608C1"), (std::vector<int>{24, 49}));
}

TEST(Toolpath, DrillStrokeHasOneHolePerSpindleAtItsOffset) {
    const Toolpath p = Read({"G81U-120.0X100.0Y50.0Z-40.0F3000A5"});
    ASSERT_EQ(OfKind(p, MoveKind::ToolChange).size(), 1u);
    const auto strokes = OfKind(p, MoveKind::DrillStroke);
    ASSERT_EQ(strokes.size(), 1u);
    const ToolpathMove& s = strokes[0];
    EXPECT_EQ(s.line, 4);
    EXPECT_EQ(s.tool, 1);
    EXPECT_DOUBLE_EQ(s.feed, 3000);
    EXPECT_DOUBLE_EQ(s.from.z, -120);
    EXPECT_DOUBLE_EQ(s.to.z, -40);
    ASSERT_EQ(s.holes.size(), 2u);
    EXPECT_EQ(s.holes[0].spindle, 1);
    EXPECT_DOUBLE_EQ(s.holes[0].x, 100);
    EXPECT_DOUBLE_EQ(s.holes[0].diameter, 5);
    EXPECT_EQ(s.holes[1].spindle, 3);
    EXPECT_DOUBLE_EQ(s.holes[1].x, 164);
    EXPECT_DOUBLE_EQ(s.holes[1].y, 50);
    EXPECT_DOUBLE_EQ(s.holes[1].z, 30);
    EXPECT_DOUBLE_EQ(s.holes[1].diameter, 8);
    // Same spindles again: no second tool change; the head comes up to the clearance plane.
    const Toolpath q = Read({"G81U-120.0X100.0Y50.0Z-40.0F3000A5", "G81U-120.0X200.0Y50.0Z-40.0A5",
                             "G81U-120.0X200.0Y90.0Z-40.0A1"});
    EXPECT_EQ(OfKind(q, MoveKind::ToolChange).size(), 2u);
    const auto rapids = OfKind(q, MoveKind::Rapid);
    ASSERT_FALSE(rapids.empty());
    EXPECT_DOUBLE_EQ(rapids.back().from.z, -120);
    EXPECT_DOUBLE_EQ(OfKind(q, MoveKind::DrillStroke)[1].feed, 3000); // modal
}

TEST(Toolpath, ArcsLieOnTheirCircleInTheirDirection) {
    struct Case {
        const char* name;
        std::vector<std::string> body;
        double cx, cy, sweep;
    };
    const double q = std::acos(0.0); // a quarter turn
    const std::vector<Case> cases = {
        {"G02 centre form turns to increasing angles",
         {"G88U-133.0X610.0Y420.0Z-102.0R6F5000B8", "G01X710.0Y420.0Z-102.0F5000",
          "G02I0J50K0X760.0Y470.0Z-102.0F 5000"},
         710,
         470,
         q},
        {"G03 radius form takes the shorter arc turning to decreasing angles",
         {"G88U-133.0X1060.0Y420.0Z-102.0R6F5000B8", "G01X1110.0Y420.0Z-102.0F5000",
          "G03R 50X1160.0Y470.0Z-102.0F 5000"},
         1160,
         420,
         -q},
        {"negative radius takes the longer arc",
         {"G88U-133.0X1060.0Y420.0Z-102.0R6F5000B8", "G01X1110.0Y420.0Z-102.0F5000",
          "G03R-50X1160.0Y470.0Z-102.0F 5000"},
         1110,
         470,
         -3 * q},
        {"compensated form with I and J from the start",
         {"G88U-133.0X0Y0Z-102.0R6F5000B8", "G1 X10 Y0Z-102.0F5000", "G3 X20 Y0 I5 J0Z-102.0"},
         15,
         0,
         -2 * q},
    };
    for (const auto& c : cases) {
        const auto arcs = OfKind(Read(c.body), MoveKind::Arc);
        ASSERT_EQ(arcs.size(), 1u) << c.name;
        EXPECT_NEAR(arcs[0].cx, c.cx, 1e-9) << c.name;
        EXPECT_NEAR(arcs[0].cy, c.cy, 1e-9) << c.name;
        EXPECT_NEAR(arcs[0].sweep, c.sweep, 1e-9) << c.name;
        EXPECT_NEAR(arcs[0].radius, std::hypot(arcs[0].from.x - c.cx, arcs[0].from.y - c.cy), 1e-9);
        EXPECT_DOUBLE_EQ(arcs[0].feed, 5000) << c.name;
        EXPECT_EQ(arcs[0].tool, 28) << c.name;
    }
}

TEST(Toolpath, EdgeStrokesAndSawCutsRunAlongTheirAxis) {
    const Toolpath p =
        Read({"G08U-113.0X300.0Y80.0Z-60.0H30.0A8", "G85U-100.0X100.0Y200.0Z-10.0Q500.0F8000A4"});
    const auto strokes = OfKind(p, MoveKind::HorizontalStroke);
    ASSERT_EQ(strokes.size(), 1u);
    const ToolpathMove& h = strokes[0];
    EXPECT_EQ(h.face, 1);
    EXPECT_EQ(h.axis, 1);
    EXPECT_EQ(h.direction, 1);
    EXPECT_DOUBLE_EQ(h.depth, 30);
    EXPECT_DOUBLE_EQ(h.to.y, 80 + 10 + 30); // clearance and depth
    EXPECT_DOUBLE_EQ(h.feed, 40 * 60);
    ASSERT_EQ(h.holes.size(), 1u);
    // The spindle enters the edge the head size, the clearance and its reach from the head.
    EXPECT_DOUBLE_EQ(h.holes[0].y, 80 - 150 + 100 + 10 + 60);
    EXPECT_DOUBLE_EQ(h.holes[0].x, 500);

    const auto cuts = OfKind(p, MoveKind::SawCut);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_DOUBLE_EQ(cuts[0].from.x, 100);
    EXPECT_DOUBLE_EQ(cuts[0].to.x, 500);
    EXPECT_DOUBLE_EQ(cuts[0].to.z, -10);
    EXPECT_DOUBLE_EQ(cuts[0].feed, 8000);
    EXPECT_EQ(cuts[0].line, 5);
}

TEST(Toolpath, PanelOfAMirroredFieldGrowsTowardsSmallerX) {
    FieldOffsets o;
    o.rows[1] = {10, 20, 0};
    o.rows[2] = {0, 400, 0};
    o.rows[5] = {5000, 400, 0};
    const PanelRect n = PanelOnField(o, 1, 600, 300);
    EXPECT_DOUBLE_EQ(n.x0, 10);
    EXPECT_DOUBLE_EQ(n.x1, 610);
    EXPECT_DOUBLE_EQ(n.y0, 420);
    const PanelRect m = PanelOnField(o, 2, 600, 300);
    EXPECT_DOUBLE_EQ(m.x0, 4410);
    EXPECT_DOUBLE_EQ(m.x1, 5010);
    EXPECT_DOUBLE_EQ(m.y1, 720);
}

} // namespace
} // namespace kvn
