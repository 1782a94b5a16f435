// The compiled lines of single statements, from the worked examples of the machine's manual.
#include <gtest/gtest.h>

#include "compiler/CompilerFixture.h"

namespace kvn {
namespace {

using Lines = std::vector<std::string>;

struct Placement : CompilerFixture {
    Placement() {
        machine.offsets.rows[1] = {10, 20, 0};
        machine.offsets.rows[2] = {100, 200, 5};
        machine.offsets.rows[5] = {1000, 200, 5};
    }
};

TEST_F(Placement, PointsOnFieldsMirrorsAndModes) {
    EXPECT_EQ(Run(1, {"G81 X50 Y30 Z5 T1"}), Lines{"G81U-13.0X160.0Y250.0Z-8.0A1"});
    EXPECT_EQ(Run(2, {"G81 X50 Y30 Z5 T1"}), Lines{"G81U-13.0X960.0Y250.0Z-8.0A1"});
    // G56 mirrors X in the panel: X 50 of a 600 panel is placed as 550.
    EXPECT_EQ(Run(1, {"G71 X600 Y400 Z18", "G56", "G81 X50 Y30 Z5 T1"}),
              (Lines{"P31=40", "G81U-13.0X660.0Y250.0Z-8.0A1"}));
    // A mode word to the left of an operation on the same line acts after it.
    EXPECT_EQ(Run(1, {"G71 X600 Y400 Z18", "G56 G81 X50 Y30 Z5 T1", "G81 T1"}),
              (Lines{"P31=40", "G81U-13.0X160.0Y250.0Z-8.0A1", "G81U-13.0X660.0Y250.0Z-8.0A1"}));
    // Incremental: the program value and the offsets of the tools only.
    EXPECT_EQ(Run(2, {"G81 X50 Y30 Z5 T1", "G91", "G81 X10 Y0 T1"}).back(),
              "G81U-13.0X10.0Y0.0Z-13.0A1");
}

TEST_F(Placement, HeaderDecidesInchesAndTheDrillingVelocity) {
    EXPECT_EQ(Run(1, {"G71 X200 Y40 Z18"}), Lines{"P31=20"}); // small part
    vars['S'] = 0.75f;
    const Lines inch = Run(1, {"G70 X140 Y90 Z0.75", "G81 X1 Y0 Z0 T1"});
    EXPECT_EQ(vars['S'], 19.05f);
    EXPECT_EQ(inch.back(), "G81U-14.05X135.4Y220.0Z-14.05A1"); // X1 is 25.4 mm
}

// Inches only below both bounds: 149 by 99 is in inches, 150 by 99 and 149 by 100 are not.
TEST_F(Placement, InchesOnlyBelowBothPanelBounds) {
    const struct {
        const char* header;
        std::string point; // of the program's X1 Y0
    } cases[] = {
        {"G70 X149 Y99 Z0.75", "X135.4Y220.0"}, // X1 is 25.4 mm
        {"G70 X150 Y99 Z0.75", "X111.0Y220.0"},
        {"G70 X149 Y100 Z0.75", "X111.0Y220.0"},
    };
    for (const auto& c : cases) {
        vars['S'] = 18;
        const std::string hole = Run(1, {c.header, "G81 X1 Y0 Z0 T1"}).back();
        EXPECT_NE(hole.find(c.point), std::string::npos) << c.header << ": " << hole;
    }
}

TEST_F(CompilerFixture, FaceSwapExchangesFacesOneAndTwo) {
    machine.origin.OriginCode = 2; // not 1 without front reference: faces swap
    machine.horizontal.headSize = "100";
    const Lines out = Run(1, {"G81 X100 Y30 Z9 P1 T2", "G81 X100 Y30 Z9 T2"});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].substr(0, 3), "G09");
    EXPECT_EQ(out[1].substr(0, 3), "G09");
}

TEST_F(Placement, MirrorWordsOnTheTopFaceOfAFaceSwappedMachine) {
    machine.origin.OriginCode = 2; // faces swap: on face 5, G54/G55 and G56/G57 exchange
    const std::string hole = "G81 X50 Y30 Z5 T1";
    // Unmirrored, Y mirrored (400 - 30), X mirrored (600 - 50), both.
    const Lines points{"X160.0Y250.0", "X160.0Y590.0", "X660.0Y250.0", "X660.0Y590.0"};
    const struct {
        const char* word;
        size_t point;
    } cases[] = {{"G55", 0}, {"G54", 1}, {"G57", 2}, {"G56", 3}};
    for (const auto& c : cases) {
        const Lines out = Run(1, {"G71 X600 Y400 Z18", c.word, hole});
        ASSERT_EQ(out.size(), 2u) << c.word;
        EXPECT_NE(out[1].find(points[c.point]), std::string::npos) << c.word << ": " << out[1];
    }
    // On an edge face the words keep their own modes: G56 mirrors X only.
    EXPECT_EQ(Run(1, {"G71 X600 Y400 Z18", "G56 P1", "G81 X50 Y30 Z5 P5 T1"})[1],
              "G81U-13.0X660.0Y250.0Z-8.0A1");
}

TEST_F(CompilerFixture, StraightMovesAndCorners) {
    const std::string start = "G88 X0 Y0 Z5 T3";
    EXPECT_EQ(Run(1, {start, "G1 X100 Y0 F10"})[1], "G01X100.0Y0.0Z-13.0F10");
    EXPECT_EQ(Run(1, {start, "G1 X100 Y0 U5 F10", "G1 X100 Y100"}),
              (Lines{"G88U-18.0X0.0Y0.0Z-13.0A4", "G01X95.0Y0.0Z-13.0", "G02R 5X100.0Y5.0Z-13.0",
                     "G01X100.0Y100.0Z-13.0F10"}));
    EXPECT_EQ(Run(1, {start, "G1 X100 Y0 U-5 F10", "G1 X100 Y100"})[2], "G01X100.0Y5.0Z-13.0");
    // A drill as the current tool: moves write nothing.
    EXPECT_EQ(Run(1, {"G81 X1 Y1 Z1 T7", "G1 X100 Y0"}).size(), 1u);
}

TEST_F(CompilerFixture, Arcs) {
    // Centre form on a mirrored field (front reference off): direction and I change.
    EXPECT_EQ(Run(2, {"G88 X0 Y0 Z5 T3", "G2 X20 Y0 I10 J0"})[1], "G03I-10J0K0X-20.0Y0.0Z-13.0");
    // Angle form: X and Y are the centre; the end follows from the angle.
    EXPECT_EQ(Run(1, {"G88 X60 Y50 Z5 T3", "G3 X50 Y50 A90"})[1], "G03I-10J 0X50.0Y40.0Z-13.0");
    // Radius form keeps the blank of the radius.
    EXPECT_EQ(Run(1, {"G88 X0 Y0 Z5 T3", "G2 X20 Y0 U10 F300"})[1], "G02R 10X20.0Y0.0Z-13.0F 300");
}

TEST_F(CompilerFixture, RouterStarts) {
    EXPECT_EQ(Run(1, {"G88 X10 Y10 Z5 T3 G41"}), Lines{"G88U-18.0X10.0Y10.0Z-13.0R5A4"});
    EXPECT_EQ(Run(2, {"G88 X10 Y10 Z5 T3 G41"}), Lines{"G88U-18.0X-10.0Y10.0Z-13.0R-5A4"});
    EXPECT_EQ(Run(1, {"G88 X10 Y10 Z5 T3 G42 S26"}), Lines{"G88U-18.0X10.0Y10.0Z-13.0R-5S.026A4"});
    EXPECT_EQ(Run(1, {"G88 X10 Y10 Z5 T3 S18000 F5000"}),
              Lines{"G88U-18.0X10.0Y10.0Z-13.0F5000S18A4"});
    EXPECT_EQ(Run(2, {"G88 X10 Y0 Z5 P3 T8"})[0].substr(0, 5), "G88.4");
    EXPECT_EQ(Run(1, {"G88 X10 Y0 Z5 P3 T8"})[0].substr(0, 5), "G88.3");
}

TEST_F(CompilerFixture, RouterSubstituteAndMirrorSwap) {
    EXPECT_EQ(Run(1, {"G88 X10 Y0 Z5 P1"})[0].substr(0, 5), "G88.1");
    EXPECT_NE(log.Text().find("   Substituting Router Tool # 6\n"), std::string::npos);
    log.Write("");
    EXPECT_EQ(Run(2, {"G71 X600 Y400 Z18 F16", "G88 X10 Y10 Z5 P5 T3"})[1].substr(0, 3), "G88");
    EXPECT_NE(log.Text().find("   Router Swap for Mirror:     # 4  for  # 3\n"), std::string::npos);
    log.Write("");
    EXPECT_TRUE(Run(1, {"G88 X10 Y10 Z5 P5 T1"}).empty());
    EXPECT_NE(log.Text().find("   WARNING: Tool # 1 is incorrect type for Router."),
              std::string::npos);
}

TEST_F(CompilerFixture, GrooveSaw) {
    // On a mirrored field the cut runs from program X 300 back to 100.
    EXPECT_EQ(Run(2, {"G85 X100 Y20 Z5 Q300 T5"}), Lines{"G85U-18.0X-300.0Y20.0Z-13.0Q-100.0A16"});
    machine.limits.GrvVel[1] = 6000;
    EXPECT_EQ(Run(1, {"G86 X100 Y20 Z5 Q300"}), Lines{"G86U-18.0X100.0Y20.0Z-13.0Q300.0F6000A16"});
    EXPECT_NE(log.Text().find("   Using Saw Tool # 5\n"), std::string::npos);
}

TEST_F(CompilerFixture, GrooveSawOnAMirroredFieldKeepsTheExchangedMirrorMode) {
    // G56/ lasts for the cut, but the cut exchanges it with the lasting mode.
    EXPECT_EQ(Run(2, {"G71 X600 Y400 Z18", "G85 X100 Y20 Z5 Q300 T5 G56/", "G81 X50 Y30 Z5 T1"}),
              (Lines{"P31=40", "G85U-18.0X-300.0Y20.0Z-13.0Q-100.0A16",
                     "G81U-18.0X-550.0Y30.0Z-13.0A1"}));
}

TEST_F(CompilerFixture, DrillingStrokes) {
    EXPECT_EQ(Run(1, {"G81 X100 Y50 Z18 T1"}), Lines{"G81U-18.0X100.0Y50.0Z0.0A1"});
    EXPECT_EQ(Run(1, {"G81 X100 Y30 Z9 P1 T2"}), Lines{"G08U-18.0X100.0Y-150.0Z-9.0H30.0A2"});
    EXPECT_TRUE(Run(1, {"G81 X100 Y45 Z9 P1 T2"}).empty()); // beyond the drill's reach
    EXPECT_TRUE(Run(1, {"G81 X100 Y50 Z18 T3"}).empty());
    EXPECT_NE(log.Text().find("   WARNING: Tool # 3 is incorrect type for Verticle Drilling."),
              std::string::npos);
}

TEST_F(CompilerFixture, EdgeDrillingAlongXSwapsItsCodeOnMirroredFields) {
    machine.tools.back() = MakeTool(4, 8, 60, 40, 10, 10); // 9 horizontal drill, faces 3/4
    machine.tools.push_back(ToolRec{});
    const std::string header = "G71 X600 Y400 Z18";
    EXPECT_EQ(Run(1, {header, "G81 X30 Y50 Z9 P4 T9"})[1], "G07U-18.0X750.0Y50.0Z-9.0H30.0A256");
    EXPECT_EQ(Run(2, {header, "G81 X30 Y50 Z9 P4 T9"})[1], "G06U-18.0X-750.0Y50.0Z-9.0H30.0A256");
    EXPECT_EQ(Run(1, {header, "G81 X30 Y50 Z9 P3 T9"})[1], "G06U-18.0X-150.0Y50.0Z-9.0H30.0A256");
    EXPECT_EQ(Run(1, {header, "G81 X70 Y50 Z9 P4 T9"}).size(), 1u); // beyond Len -X
    // Each face checks its own reach: face 3 Len +X (40), face 4 Len -X (60).
    EXPECT_EQ(Run(1, {header, "G81 X50 Y50 Z9 P3 T9"}).size(), 1u);
    EXPECT_EQ(Run(1, {header, "G81 X50 Y50 Z9 P4 T9"}).size(), 2u);
    // Faces 1 and 2 likewise: tool 2 reaches 40 from face 1 and 60 from face 2.
    EXPECT_EQ(Run(1, {header, "G81 X100 Y50 Z9 P1 T2"}).size(), 1u);
    EXPECT_EQ(Run(1, {header, "G81 X100 Y50 Z9 P2 T2"}).size(), 2u);
}

TEST_F(CompilerFixture, LineBoring) {
    auto xs = [](const Lines& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.substr(l.find('X'), l.find('Y') - l.find('X')));
        return out;
    };
    EXPECT_EQ(xs(Run(1, {"G185 X100 Y0 Z18 I164 K32 T1"})), (Lines{"X100.0", "X132.0", "X164.0"}));
    EXPECT_EQ(xs(Run(1, {"G185 X100 Y0 Z18 I170 K32 T1"})), (Lines{"X100.0", "X132.0", "X164.0"}));
    EXPECT_EQ(Run(1, {"G187 X0 Y0 Z18 I30 J40 K25 T1"}),
              (Lines{"G81U-18.0X0.0Y0.0Z0.0A1", "G81U-18.0X15.0Y20.0Z0.0A1",
                     "G81U-18.0X30.0Y40.0Z0.0A1"}));
    EXPECT_EQ(Run(1, {"G183 X0 Y0 Z18 I200 T01-03"}),
              (Lines{"G81U-18.0X0.0Y0.0Z0.0A7", "G81U-18.0X96.0Y0.0Z0.0A7",
                     "G81U-18.0X192.0Y0.0Z0.0A1"}));
    EXPECT_TRUE(Run(1, {"G185 X0 Y0 Z18 I100 K0 T1", "G183 X0 I100 T010101"}).empty());
    EXPECT_EQ(log.Text(), "Linebore Pitch was Zero\nLinebore Pitch was Zero\n");
}

TEST_F(CompilerFixture, OutputTextsSplitAtCommasAndCommentsAreSkipped) {
    EXPECT_TRUE(Run(1, {"'G81 X1 Y1 Z1 T1", "; G81", "* G81", "   "}).empty());
}

} // namespace
} // namespace kvn
