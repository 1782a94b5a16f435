/*
 * Checks how ReadToolpath turns compiled program lines into toolpath moves for a small machine. It
 * covers spindle masks, drill strokes and their holes, arcs, edge strokes, saw cuts, a panel's
 * place on a field, the line block that holds a large file, and the streaming reader ForEachMove.
 * Most tests build their lines with Read, which puts the body after four header lines, and then
 * pick moves out by kind with OfKind. SmallMachine's tool table is indexed by spindle, so the
 * spindle a mask word names finds that tool's offsets and diameter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/CompiledFile.h"
#include "support/ScratchDir.h"
#include "toolpath/Toolpath.h"

namespace kvn {
namespace {

// Builds a tool record with only the kind, the X/Y/Z offsets and the diameter set; every other
// field keeps the value a default-constructed ToolRec has.
ToolRec Tool(int kind, double x, double y, double z, double diameter) {
    ToolRec t;
    t.ToolKind = kind;
    t.XOffset = x;
    t.YOffset = y;
    t.ZOffset = z;
    t.Diameter = diameter;
    return t;
}

// Tools are pushed after the one-entry ToolTable(1), so spindle n lands at index n. Drills 1 and 2
// sit 32 mm apart, through drill 3 is at X 64, and entry 5 is left empty; the head size and
// clearance are held as strings.
MachineSetup SmallMachine() {
    MachineSetup m;
    m.tools = ToolTable(1);
    m.tools.push_back(Tool(kBlindDrill, 0, 0, 70, 5));    // 1
    m.tools.push_back(Tool(kBlindDrill, 32, 0, 70, 5));   // 2
    m.tools.push_back(Tool(kThroughDrill, 64, 0, 70, 8)); // 3
    // The horizontal drill sits 150 mm towards -Y of the head reference, and C9 gives its 60 mm
    // reach. The edge stroke test adds both of these into the hole's Y.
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

// Keeps the moves of one kind in program order, so index 0 is the first such move.
std::vector<ToolpathMove> OfKind(const Toolpath& p, MoveKind kind) {
    std::vector<ToolpathMove> out;
    for (const auto& m : p.moves)
        if (m.kind == kind) out.push_back(m);
    return out;
}

// Each mask letter covers 24 spindles, and bit k of its value names spindle (group start + k). A7
// sets bits 1, 2 and 4 for spindles 1 to 3. B8 is the fourth of B's group, which starts at 25, so
// 28. D4 is the third of D's group, which starts at 73, so 75. A8388608 (2 to the 23rd) is spindle
// 24. R6 and F5000 add no spindle.
TEST(SpindleMask, WordsGiveTheSpindlesOfEachGroup) {
    EXPECT_EQ(SpindlesOfMask("G81U-1.0X1.0Y1.0Z1.0A7"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(SpindlesOfMask("G88U-1.0X1.0Y1.0Z1.0R6F5000B8"), (std::vector<int>{28}));
    // An F right before a mask word is not read as an exponent.
    EXPECT_EQ(SpindlesOfMask("G81X1.0F3000D4"), (std::vector<int>{75}));
    EXPECT_EQ(SpindlesOfMask("G81X1.0A8388608C1"), (std::vector<int>{24, 49}));
}

TEST(Toolpath, DrillStrokeHasOneHolePerSpindleAtItsOffset) {
    // A5 selects spindles 1 and 3. The stroke runs from U -120 down to Z -40 and takes the first
    // spindle, 1, as its tool.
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
    // Each hole is the stroke's X and Y plus the spindle's offsets, with Z equal to the stroke
    // bottom plus ZOffset. For spindle 3 that gives X 100 + 64 = 164 and Z -40 + 70 = 30.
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
    // The two changes belong to the first line and to the third, which switches from A5 to A1. The
    // last rapid's start Z equals the earlier strokes' U, -120.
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
    // The radius is checked against the start's distance from the expected centre. Every arc here
    // is cut by spindle 28 (from B8) at feed 5000, read despite the blank after F.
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
    // A8 is spindle 4, the horizontal Y drill, and G08's H 30 is its depth. The stroke's feed is
    // P31's 40 mm/s expressed as 2400 mm/min.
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
    // Field 1's panel grows towards larger X: x0 10 = 10 + 0 and y0 420 = 20 + 400. For field 2
    // the corner 10 + 5000 = 5010 becomes x1, and the 600 mm width reaches back to x0 4410. Y
    // still grows there, from 420 to 720 for a height of 300.
    const PanelRect n = PanelOnField(o, 1, 600, 300);
    EXPECT_DOUBLE_EQ(n.x0, 10);
    EXPECT_DOUBLE_EQ(n.x1, 610);
    EXPECT_DOUBLE_EQ(n.y0, 420);
    const PanelRect m = PanelOnField(o, 2, 600, 300);
    EXPECT_DOUBLE_EQ(m.x0, 4410);
    EXPECT_DOUBLE_EQ(m.x1, 5010);
    EXPECT_DOUBLE_EQ(m.y1, 720);
}

// A large file is held as one block of text: its lines are those the compiled file reader
// gives, whatever ends them.
TEST(CompiledLineBlock, SplitsAsTheCompiledFileReader) {
    test::ScratchDir dir("kvn_line_block");
    const std::string path = dir.Dir() + "X.CP1";
    // The file mixes CRLF, bare LF and bare CR endings, blank and padded lines, a comma inside a
    // line and no ending after -END-. Both readers are compared on each of these forms.
    std::ofstream(path, std::ios::binary)
        << "\r\nP1= 1 M1\r\n  G81X1.0Y2.0  \nG01X3,G01X4\rG01X5\r\n\r\n-END-";
    const auto block = CompiledLineBlock::Read(path);
    const auto lines = ReadCompiledLines(path);
    ASSERT_TRUE(block && lines);
    ASSERT_EQ(block->size(), lines->size());
    for (size_t i = 0; i < lines->size(); ++i)
        EXPECT_EQ((*block)[i], (*lines)[i]) << i;
    // A file that does not exist gives a result that tests false.
    EXPECT_FALSE(CompiledLineBlock::Read(dir.Dir() + "NONE.CP1"));

    const CompiledLineBlock output = CompiledLineBlock::FromOutput({"P1= 1 M1", "-END-"});
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[0], "");
    EXPECT_EQ(output[2], "-END-");
}

// The reader that keeps no moves hands over the moves the model holds, numbers in every form
// the compiled lines carry them included (signs, leading points, blanks, a mask after F).
TEST(Toolpath, TheStreamedMovesAreTheModelsMoves) {
    const std::vector<std::string> lines = {
        "",
        "P1= 1 M1",
        "P31=40",
        "G81U-113.0X+100.0Y50.0Z-40.0F3000A7",
        "G88U-133.0X0.0Y0.0Z-.5R6F6000S18B8",
        "G1 X 100.5Y0.0Z-102.0F6000D4",
        "G2 X150.0Y50.0 I0 J50Z-102.0F6000B1",
        "G03R 25X100.0Y100.0Z-102.0F 6000",
        "G85U-73.0X10.0Y20.0Z-44.0Q410.0F8000B4",
        "G08U-103.0X300.0Y-10.0Z-69.0H12.0A8",
        "-END-",
    };
    const Toolpath model = ReadToolpath(lines, SmallMachine(), 1);
    const std::vector<int> sources = {0, 0, 5, 6, 7, 8, 9, 10, 11, 0};
    std::vector<ToolpathMove> streamed;
    // ForEachMove reads the same lines wrapped in a CompiledLineBlock and hands each move to the
    // callback. The source table fills in each move's sourceLine.
    ForEachMove(
        CompiledLineBlock(lines), SmallMachine(),
        [&streamed](const ToolpathMove& m) { streamed.push_back(m); }, &sources);
    ASSERT_EQ(streamed.size(), model.moves.size());
    // There must be more moves than the seven motion lines, so the moves the reader adds between
    // them are compared as well.
    ASSERT_GT(model.moves.size(), 10u);
    for (size_t i = 0; i < streamed.size(); ++i) {
        const ToolpathMove &a = streamed[i], &b = model.moves[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.line, b.line) << i;
        EXPECT_EQ(a.sourceLine, sources[static_cast<size_t>(a.line) - 1]) << i;
        EXPECT_DOUBLE_EQ(a.to.x, b.to.x) << i;
        EXPECT_DOUBLE_EQ(a.to.y, b.to.y) << i;
        EXPECT_DOUBLE_EQ(a.to.z, b.to.z) << i;
        EXPECT_DOUBLE_EQ(a.feed, b.feed) << i;
        EXPECT_DOUBLE_EQ(a.sweep, b.sweep) << i;
        EXPECT_EQ(a.spindles, b.spindles) << i;
        EXPECT_EQ(a.holes.size(), b.holes.size()) << i;
    }
    // The numbers themselves, as the model read them.
    EXPECT_DOUBLE_EQ(OfKind(model, MoveKind::DrillStroke).at(0).to.x, 100);
    EXPECT_DOUBLE_EQ(OfKind(model, MoveKind::Feed).at(0).to.z, -0.5);
    EXPECT_DOUBLE_EQ(OfKind(model, MoveKind::Feed).at(1).to.x, 100.5);
}

} // namespace
} // namespace kvn
