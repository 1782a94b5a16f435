// The optimizer end to end on small panels: messages, candidates, strokes and their texts.
#include <gtest/gtest.h>

#include "log/CompileStatusLog.h"
#include "optimizer/Cliques.h"
#include "optimizer/DrillHead.h"
#include "optimizer/EventPump.h"
#include "optimizer/OptimizeDrilling.h"
#include "util/Strings.h"

namespace kvn {
namespace {

using testing::DrillHead;
using testing::HeadLimits;
using testing::Hole;
using testing::Spindle;

// Pairs the optimizer's result with the text its log collected, so that one test can check both
// the strokes and the messages.
struct Outcome {
    OptimizerResult result;
    std::string log;
};

// Runs the whole optimizer on an 800 by 600 panel with fixed settings; only the holes, the tool
// table, mirroring and the unit factor change from test to test.
Outcome Optimize(HoleList holes, const ToolTable& tools, bool mirrored = false, double unit = 1) {
    // Built once and kept for every later call; the input holds only its address, so it must
    // outlive OptimizeDrilling.
    static const LimitsRec limits = HeadLimits();
    OptimizerInput in;
    // An empty first record comes before the given holes, so the first given hole is hole 1 in the
    // Holes texts and in warnings.
    in.holes.emplace_back();
    for (HoleRec& h : holes)
        in.holes.push_back(h);
    // The tool table is passed by address; the caller's table stays alive until the result comes
    // back.
    in.tools = &tools;
    in.limits = &limits;
    in.L = 800;
    in.H = 600;
    in.S = 18;
    in.unitFactor = unit;
    in.fieldMirrored = mirrored;
    in.fieldOriginY = 40;
    CompileStatusLog log;
    Outcome r;
    r.result = OptimizeDrilling(std::move(in), log);
    r.log = log.Text();
    return r;
}

// The empty records at both ends keep the spindle numbers equal to their positions: spindles 1 and
// 2, the second 32 mm further along X.
ToolTable TwoSpindles() {
    return {ToolRec{}, Spindle(1, 0, 0, 70, 5), Spindle(1, 32, 0, 70, 5), ToolRec{}};
}

// With no holes the log gets only the count line, and none of the later stage lines.
TEST(OptimizeDrilling, EmptyHoleListOnlyCountsAndFails) {
    const Outcome r = Optimize({}, DrillHead());
    EXPECT_FALSE(r.result.ok);
    EXPECT_TRUE(r.result.hits.empty());
    EXPECT_EQ(r.log, "   Number of Holes:   0\n");
}

TEST(OptimizeDrilling, TwoHolesOnePitchApartMakeOneStroke) {
    const Outcome r = Optimize({Hole(100, 50, 12, 5), Hole(132, 50, 12, 5)}, TwoSpindles());
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.log, "   Number of Holes:   2\n"
                     "   Finding possible drill tool positions\n"
                     "   Sequencing Head Positions\n");
    // Four candidates, but hole 2 under spindle 1 and hole 1 under spindle 2 are one position.
    EXPECT_EQ(r.result.cliqueCount, 3);
    ASSERT_EQ(r.result.hits.size(), 1u);
    const DrillHitRec& hit = r.result.hits[0];
    // The text is padded to 100 characters: " 1, 2 " is 6 characters, and 94 blanks follow.
    EXPECT_EQ(hit.Spindles, " 1, 2 " + std::string(94, ' '));
    EXPECT_EQ(hit.Holes, " 1, 2 " + std::string(94, ' '));
    // The stroke stands on hole 1, the hole under the first spindle in its text.
    EXPECT_EQ(hit.X, 100.0f);
    EXPECT_EQ(hit.Y, 50.0f);
    EXPECT_EQ(hit.Z, 12.0f);
    EXPECT_EQ(hit.Face, 5);
}

// Runs the stages one by one, PrepareJob, AssignTools, FindCliques and FillCoverTable, to see
// inside the cover table, then the whole optimizer on the same holes.
TEST(OptimizeDrilling, HoleUnderTwoSpindlesGoesToTheLaterAndCountsTwice) {
    // Spindles 2 and 3 stand half a millimetre apart: both reach hole 2.
    const ToolTable tools = {ToolRec{}, Spindle(1, 0, 0, 70, 5), Spindle(1, 32, 0, 70, 5),
                             Spindle(1, 32.5, 0, 70, 5), ToolRec{}};
    const LimitsRec limits = HeadLimits();
    OptimizerInput in;
    // Hole 2 at 132.2 lies 0.2 mm from spindle 2 and 0.3 mm from spindle 3.
    in.holes = {HoleRec{}, Hole(100, 50, 12, 5), Hole(132.2f, 50, 12, 5)};
    in.tools = &tools;
    in.limits = &limits;
    in.L = 800;
    in.H = 600;
    DrillJob job = PrepareJob(in);
    CompileStatusLog log;
    AssignTools(job, log);
    std::function<void()> none;
    EventPump pump(none);
    const CoverTable table = FillCoverTable(job, FindCliques(job), pump);
    ASSERT_GE(table.CliqueCount(), 1);
    // The clique has two entries, but its Count is 3: hole 2 counts once for each spindle that
    // reaches it.
    EXPECT_EQ(table.cliques[0].Count, 3);
    ASSERT_EQ(table.End(0) - table.Begin(0), 2);
    // Of the two spindles over hole 2, the later one, spindle 3, keeps it.
    EXPECT_EQ(table.Begin(0)[1].hole, 2);
    EXPECT_EQ(table.Begin(0)[1].spindle, 3);

    const Outcome r = Optimize({Hole(100, 50, 12, 5), Hole(132.2f, 50, 12, 5)}, tools);
    ASSERT_EQ(r.result.hits.size(), 1u);
    EXPECT_EQ(RemoveBlanks(r.result.hits[0].Spindles), "1,3");
}

TEST(OptimizeDrilling, HoleWithoutUsableToolIsReportedAndLeftOut) {
    // Hole 2 has a diameter of 5.5, while both spindles have 5, so no tool takes it.
    const Outcome r = Optimize({Hole(100, 50, 12, 5), Hole(300, 70.5f, 12, 5.5f)}, TwoSpindles());
    // find is used rather than equality because other log lines come before and after the warning.
    EXPECT_NE(r.log.find("   WARNING: Usable tool not found for Hole 2\n"
                         "                        at      X: 300    Y: 70.5\n"),
              std::string::npos)
        << r.log;
    ASSERT_EQ(r.result.hits.size(), 1u);
    EXPECT_EQ(RemoveBlanks(r.result.hits[0].Holes), "1");
}

TEST(OptimizeDrilling, TaggedToolOfAnotherKindIsWarnedAboutAndStillUsed) {
    // Tool 7 is a blind spindle; the hole goes through the panel.
    const Outcome r = Optimize({Hole(100, 50, 18, 5, 5, 18, "7")}, DrillHead());
    EXPECT_NE(r.log.find("   WARNING: Not compatible with tool  7 as specified\n"),
              std::string::npos)
        << r.log;
    ASSERT_EQ(r.result.hits.size(), 1u);
    EXPECT_EQ(RemoveBlanks(r.result.hits[0].Spindles), "7");
    EXPECT_EQ(r.result.hits[0].X, 100.0f);
}

TEST(OptimizeDrilling, MirroredFieldNegatesSpindleOffsets) {
    // Spindle 2 now stands 32 mm to the left of spindle 1: the stroke that drills both holes
    // stands on hole 1 with spindle 2 and drills hole 2 with spindle 1.
    const Outcome r = Optimize({Hole(100, 50, 12, 5), Hole(132, 50, 12, 5)}, TwoSpindles(), true);
    ASSERT_EQ(r.result.hits.size(), 1u);
    // Spindle 2 is the reference here, so it comes first in the text and the stroke stands at X
    // 100.
    EXPECT_EQ(RemoveBlanks(r.result.hits[0].Spindles), "2,1");
    EXPECT_EQ(r.result.hits[0].X, 100.0f);
}

TEST(OptimizeDrilling, InchProgramComesBackInInches) {
    // Coordinates are in inches: hole 2 lies 32 mm past hole 1, and the hits come back in inches.
    const Outcome r = Optimize({Hole(10, 3, 0.5f, 5), Hole(10 + 32 / 25.4f, 3, 0.5f, 5)},
                               TwoSpindles(), false, 25.4);
    ASSERT_EQ(r.result.hits.size(), 1u);
    EXPECT_EQ(r.result.hits[0].X, 10.0f);
    // 3 in is not a whole number of millimetres: single precision does not bring it back exactly.
    EXPECT_FLOAT_EQ(r.result.hits[0].Y, 3.0f);
    EXPECT_EQ(r.result.hits[0].Z, 0.5f);
    EXPECT_EQ(RemoveBlanks(r.result.hits[0].Spindles), "1,2");
}

TEST(OptimizeDrilling, EdgeHolesComeBackOnTheirFaces) {
    const ToolTable head = DrillHead();
    const Outcome r =
        Optimize({Hole(64, 22, 9, 8, 1), Hole(64, 22, 9, 8, 2), Hole(22, 300, 9, 8, 3),
                  Hole(22, 300, 9, 8, 4), Hole(200, 200, 12, 5)},
                 head);
    ASSERT_EQ(r.result.hits.size(), 5u);
    // Top face first, then faces 1, 3, 2, 4; every hit back where its hole was written.
    const int faces[] = {5, 1, 3, 2, 4};
    for (int i = 0; i < 5; ++i) {
        const DrillHitRec& h = r.result.hits[i];
        EXPECT_EQ(h.Face, faces[i]);
        const bool xEdge = h.Face == 1 || h.Face == 2;
        const bool yEdge = h.Face == 3 || h.Face == 4;
        EXPECT_EQ(h.X, xEdge ? 64.0f : yEdge ? 22.0f : 200.0f) << h.Face;
        EXPECT_EQ(h.Y, xEdge ? 22.0f : yEdge ? 300.0f : 200.0f) << h.Face;
    }
}

TEST(OptimizeDrilling, SystemRowTakesFewStrokes) {
    // Twenty 5 mm holes at 32 mm; every hole drilled exactly once, several per stroke.
    HoleList row;
    // The holes lie at X 37, 69, up to 645, all at Y 37.
    for (int i = 0; i < 20; ++i)
        row.push_back(Hole(37 + 32.0f * i, 37, 12, 5));
    const Outcome r = Optimize(row, DrillHead());
    ASSERT_TRUE(r.result.ok);
    // No more than four strokes for twenty holes means at least five holes per stroke on average.
    EXPECT_LE(r.result.hits.size(), 4u);
    // This counts how often each hole number is drilled; index 0 stays unused, and at throws on
    // any number above 20.
    std::vector<int> drilled(21, 0);
    for (const DrillHitRec& h : r.result.hits) {
        // The trailing comma lets the loop also read the last number: " 1, 2 " becomes "1,2," and
        // yields 1, then 2.
        const std::string holes = RemoveBlanks(h.Holes) + ",";
        for (std::size_t p = 0, q; (q = holes.find(',', p)) != std::string::npos; p = q + 1)
            ++drilled.at(std::stoi(holes.substr(p, q - p)));
    }
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(drilled[i], 1) << i;
}

} // namespace
} // namespace kvn
