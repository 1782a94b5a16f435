/*
 * Checks how holes are collected from scanned statements, how rows of matching holes are merged
 * into single multi-spindle strokes, the in-place hole sort, and the hole pass that passes the
 * holes to an injected optimizer and splices its strokes into the statements. Hole lists are
 * 1-based: entry 0 is an empty HoleRec, so each expected size is one more than the number of
 * holes. The optimizer is a lambda in each hole-pass test, so the pass is tested without any real
 * optimization.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/GangSearch.h"
#include "compiler/HoleCollector.h"
#include "compiler/HolePass.h"
#include "language/StatementScanner.h"
#include "log/CompileStatusLog.h"

namespace kvn {
namespace {

// Scan scans a metric header with a 600 by 400 by 18 panel before the given lines, and routes each
// hole statement through CollectHoles into the fixture's list.
struct Collector : ::testing::Test {
    ProgVars vars;
    CompileStatusLog log;
    HoleList holes = HoleList(1);

    std::vector<std::string> Scan(const std::vector<std::string>& lines) {
        StatementScanner s(vars, log, false);
        s.SetHoleCollector([this](StatementScanner& sc, const std::string& line, int g) {
            return CollectHoles(sc, line, g, holes);
        });
        std::string header = "G71 X600 Y400 Z18";
        s.ScanLine(header);
        for (std::string l : lines)
            s.ScanLine(l);
        return s.StatementList();
    }
};

// With R54=5, depth 10 on the 18 panel gives kind 1, depth 18 gives kind 2, and P3 gives kind 4 on
// face 3. The P0 hole is stored with face 5 and diameter 5.
TEST_F(Collector, KindAndFaceOfASingleHole) {
    Scan({"G81 X10 Y20 Z10 P0 R54=5", "G81 X10 Y20 Z18 R54=5", "G81 X0 Y20 Z9 P3 R54=8"});
    ASSERT_EQ(holes.size(), 4u);
    EXPECT_EQ(holes[1].Kind, 1);
    EXPECT_EQ(holes[1].P, 5);
    EXPECT_EQ(holes[1].Diameter, 5);
    EXPECT_EQ(holes[2].Kind, 2);
    EXPECT_EQ(holes[3].Kind, 4);
    EXPECT_EQ(holes[3].P, 3);
}

// G185 from X100 to I36 at pitch 32 is collected from the smaller end: 36, 68, 100. G187 from Y0
// to J64 gives 0, 32, 64 in holes 4 to 6, compared within a tolerance.
TEST_F(Collector, LineBoresRunFromTheSmallerEnd) {
    Scan({"G185 X100 Y50 Z10 I36 K32 R54=5", "G187 X0 Y0 Z10 I0 J64 K32 R54=5"});
    ASSERT_EQ(holes.size(), 7u);
    EXPECT_EQ(holes[1].X, 36);
    EXPECT_EQ(holes[2].X, 68);
    EXPECT_EQ(holes[3].X, 100);
    EXPECT_EQ(holes[3].Y, 50);
    EXPECT_NEAR(holes[5].Y, 32, 1e-4);
    EXPECT_NEAR(holes[6].Y, 64, 1e-4);
}

// At pitch 0 no hole is collected and the G185 line stays among the statements, with one log line.
TEST_F(Collector, ZeroPitchLeavesTheLineInTheProgram) {
    const auto statements = Scan({"G185 X100 Y50 Z10 I36 K0 R54=5"});
    EXPECT_EQ(holes.size(), 1u);
    EXPECT_EQ(statements.size(), 3u);
    EXPECT_EQ(log.Text(), "Linebore Pitch was Zero\n");
}

// I1E12 at pitch 1 would ask for about 10^12 positions. Collection stops at kMaxLineBorePositions
// holes after the leading entry and logs a warning.
TEST_F(Collector, AMistypedEndPointCannotFillTheMemory) {
    Scan({"G185 X0 Y50 Z10 I1E12 K1 R54=5"});
    EXPECT_EQ(holes.size(), static_cast<size_t>(kMaxLineBorePositions) + 1);
    EXPECT_NE(log.Text().find("WARNING"), std::string::npos);
}

// Hole builds a kind 1 hole on face 5 at depth 10, with diameter 5 unless given.
HoleRec Hole(float x, float y = 0, float diameter = 5) {
    HoleRec h;
    h.X = x;
    h.Y = y;
    h.Z = 10;
    h.Diameter = diameter;
    h.Kind = 1;
    h.P = 5;
    return h;
}

// Only tool 1 is set up. The test holes are spaced 32 apart, matching C8, and the caller passes
// C9.
ToolTable GangTable(double singlePass) {
    ToolTable t(2);
    t[1].ToolKind = 1;
    t[1].Diameter = 5;
    t[1].C6 = 3;
    t[1].C7 = 1;
    t[1].C8 = 32;
    t[1].C9 = singlePass;
    return t;
}

// The holes at 64, 0 and 32 form one gang. They are replaced by a single stroke at the middle X32
// with Tag "1", listed after the lone hole at (10, 50).
TEST(GangSearch, ARowOfThreeBecomesOneStroke) {
    HoleList holes{HoleRec{}, Hole(64), Hole(0), Hole(32), Hole(10, 50)};
    EXPECT_EQ(FindGangHoles(holes, GangTable(0)), 1);
    ASSERT_EQ(holes.size(), 3u);
    EXPECT_EQ(holes[1].X, 10); // the single hole stays
    EXPECT_EQ(holes[2].X, 32); // the stroke, in the middle of the gang
    EXPECT_EQ(holes[2].Tag, "1");
}

// With C9 0, four holes at pitch 32 give two strokes, at 32 and 64, which share the middle holes.
// With C9 1, only one stroke is found and the hole at 96 is left as a lone hole, listed first.
TEST(GangSearch, TheBackwardPassReusesCoveredHoles) {
    HoleList holes{HoleRec{}, Hole(0), Hole(32), Hole(64), Hole(96)};
    EXPECT_EQ(FindGangHoles(holes, GangTable(0)), 2);
    ASSERT_EQ(holes.size(), 3u);
    EXPECT_EQ(holes[1].X, 32);
    EXPECT_EQ(holes[2].X, 64);

    HoleList single{HoleRec{}, Hole(0), Hole(32), Hole(64), Hole(96)};
    EXPECT_EQ(FindGangHoles(single, GangTable(1)), 1);
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single[1].X, 96);
}

// A diameter of 8 on the third hole breaks the row, so no gang is found and no hole is tagged.
TEST(GangSearch, PartnersMustMatch) {
    HoleList holes{HoleRec{}, Hole(0), Hole(32), Hole(64, 0, 8)};
    EXPECT_EQ(FindGangHoles(holes, GangTable(0)), 0);
    for (size_t i = 1; i < holes.size(); ++i)
        EXPECT_TRUE(holes[i].Tag.empty());
}

// The eight X values include a duplicate 3, and the sort must still leave entries 1 to size-1 in
// ascending X.
TEST(GangSearch, SortIsInPlaceAndComplete) {
    HoleList holes(1);
    for (float x : {5.f, 3.f, 9.f, 1.f, 3.f, 7.f, 0.f, 8.f})
        holes.push_back(Hole(x));
    SortHoles(holes, 1, static_cast<int>(holes.size()) - 1, true);
    for (size_t i = 2; i < holes.size(); ++i)
        EXPECT_LE(holes[i - 1].X, holes[i].X);
}

// The one hit becomes "G81P5T1,2,3X100.5Y32Z13": face as P, spindles without trailing blanks, and
// whole numbers without decimals. The tail is appended without its first entry, then two empty
// entries. The optimizer sees all three entries, including entry 0, while stats count two holes.
TEST(HolePass, StrokesTailAndTwoEmptyEntriesAreJoined) {
    std::vector<std::string> statements{"", "G71 X600 Y400 Z18", "(DESC)"};
    const std::vector<std::string> tail{"", "G1 X5"};
    DrillHitRec hit;
    hit.X = 100.5f;
    hit.Y = 32;
    hit.Z = 13;
    hit.Spindles = "1,2,3   ";
    hit.Face = 5;
    OptimizerInput seen;
    const DrillingOptimizer fake = [&](OptimizerInput in, CompileStatusLog&,
                                       const std::function<void()>&) {
        seen = in;
        OptimizerResult r;
        r.ok = true;
        r.hits = {hit};
        r.headTravel = 42;
        return r;
    };
    CompileStatusLog log;
    OptimizerInput input;
    ToolTable tools(2);
    input.tools = &tools;
    input.holes = {HoleRec{}, Hole(1), Hole(2)};
    const HolePassStats stats = RunHolePass(input, statements, tail, fake, log, {});
    EXPECT_EQ(seen.holes.size(), 3u);
    EXPECT_EQ(statements, (std::vector<std::string>{"", "G71 X600 Y400 Z18", "(DESC)",
                                                    "G81P5T1,2,3X100.5Y32Z13", "G1 X5", "", ""}));
    EXPECT_EQ(stats.holes, 2);
    EXPECT_EQ(stats.headStrokes, 1);
    EXPECT_EQ(stats.headTravel, 42);
}

// A default OptimizerResult leaves the statements as they were: neither strokes nor the tail are
// appended.
TEST(HolePass, FailureDropsStrokesAndTail) {
    std::vector<std::string> statements{"", "G71 X600 Y400 Z18"};
    const DrillingOptimizer fails = [](OptimizerInput, CompileStatusLog&,
                                       const std::function<void()>&) { return OptimizerResult{}; };
    CompileStatusLog log;
    OptimizerInput input;
    ToolTable tools(2);
    input.tools = &tools;
    input.holes = {HoleRec{}, Hole(1)};
    RunHolePass(input, statements, {"", "G1 X5"}, fails, log, {});
    EXPECT_EQ(statements.size(), 2u);
}

// A list holding only entry 0 means the optimizer is never called and the tail is not appended.
TEST(HolePass, WithoutHolesTheOptimizerIsNotCalled) {
    std::vector<std::string> statements{"", "G1 X1"};
    bool called = false;
    const DrillingOptimizer spy = [&](OptimizerInput, CompileStatusLog&,
                                      const std::function<void()>&) {
        called = true;
        return OptimizerResult{};
    };
    CompileStatusLog log;
    OptimizerInput input;
    input.holes = HoleList(1);
    RunHolePass(input, statements, {""}, spy, log, {});
    EXPECT_FALSE(called);
    EXPECT_EQ(statements.size(), 2u);
}

} // namespace
} // namespace kvn
