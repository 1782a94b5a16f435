// Progress arithmetic: which compiled line runs, per cent done, elapsed and remaining time.
#include <gtest/gtest.h>

#include "station/RunProgress.h"

namespace kvn {
namespace {

// An entry of four compiled lines; line 3 holds two controller commands. The parameters go
// ahead of line 1 (as line 0) and the three-command tail after line 4 (as line 5).
void TakeWholeEntry(RunProgress& p) {
    for (int line : {0, 1, 2, 3, 3, 4, 5, 5, 5})
        p.Taken(line);
}

TEST(RunProgress, BufferCountGivesTheExecutingLineAndPercentByLines) {
    struct Case {
        int pending;
        int line;
        int done;
        double percent;
    };
    // Nine buffer lines taken; the count includes the one executing.
    const Case cases[] = {
        {9, 0, 0, 0},                   // the parameters run
        {8, 1, 0, 0},                   // line 1 runs, nothing done
        {6, 3, 2, 50},                  // first command of line 3
        {5, 3, 2, 50},                  // its second command: still line 3
        {4, 4, 3, 75},  {3, 4, 4, 100}, // the tail runs: every program line is done
        {0, 4, 4, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        RunProgress p;
        p.BeginEntry(7, "SHELF.NC", 9, 4, {}, 100.0);
        TakeWholeEntry(p);
        p.Pending(c.pending, 110.0);
        const ProgressFigures f = p.Figures(112.5);
        EXPECT_TRUE(f.active);
        EXPECT_EQ(f.row, 7);
        EXPECT_EQ(f.lines, 4);
        EXPECT_EQ(f.line, c.line);
        EXPECT_EQ(f.done, c.done);
        EXPECT_DOUBLE_EQ(f.percent, c.percent);
        EXPECT_DOUBLE_EQ(f.elapsedSec, 12.5);
        EXPECT_FALSE(f.remainingSec.has_value());
    }
}

TEST(RunProgress, RemainingTimeFollowsTheEstimateAndTheClockWithinALine) {
    RunProgress p;
    // Cumulative seconds at the end of lines 1..4.
    p.BeginEntry(1, "DOOR", 3, 4, {0, 10, 20, 60, 100}, 1000.0);
    TakeWholeEntry(p);
    p.Pending(6, 1030.0); // line 3 starts at 1030
    struct Case {
        double now, percent, remaining;
    };
    const Case cases[] = {
        {1030, 20, 80},
        {1050, 40, 60}, // 20 s into line 3
        {1200, 60, 40}, // line 3 takes longer than estimated: time stands at its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const ProgressFigures f = p.Figures(c.now);
        EXPECT_EQ(f.line, 3);
        EXPECT_DOUBLE_EQ(f.percent, c.percent);
        ASSERT_TRUE(f.remainingSec.has_value());
        EXPECT_DOUBLE_EQ(*f.remainingSec, c.remaining);
    }
    p.Pending(4, 1201.0);
    EXPECT_DOUBLE_EQ(*p.Figures(1201.0).remainingSec, 40);
    EXPECT_DOUBLE_EQ(*p.Figures(1211.0).remainingSec, 30);
    // The last line outlasts its estimate: the time reads 100 per cent, yet it is not done.
    const ProgressFigures late = p.Figures(1400.0);
    EXPECT_DOUBLE_EQ(late.percent, 100);
    EXPECT_EQ(late.done, 3);
}

TEST(RunProgress, ARestartCountsFromItsLineAndTheOverrideScalesTheTime) {
    RunProgress p;
    p.BeginEntry(1, "DOOR", 3, 4, {0, 10, 20, 60, 100}, 1000.0);
    p.ResumedAt(3);
    // The parameters, the start-up line 1 and the lines from 3 on; line 2 is left out.
    for (int line : {0, 1, 3, 3, 4, 5, 5, 5})
        p.Taken(line);
    p.Pending(6, 1030.0); // line 3 starts at 1030
    struct Case {
        double now;
        int percent; // whole per cent, from the restart's line
        double remaining;
    };
    const Case atFull[] = {{1030, 0, 80}, {1050, 25, 60}};
    for (const Case& c : atFull) {
        SCOPED_TRACE(c.now);
        const ProgressFigures f = p.Figures(c.now);
        EXPECT_EQ(f.resumedAt, 3);
        EXPECT_EQ(f.feedOverride, 100);
        EXPECT_DOUBLE_EQ(f.percent, c.percent);
        EXPECT_DOUBLE_EQ(*f.remainingSec, c.remaining);
    }
    // At half the feed the line's clock runs at half speed and what is left takes twice as
    // long; 20 s of line 3 ran at full feed before.
    p.SetFeedOverride(50, 1050.0);
    const ProgressFigures half = p.Figures(1070.0);
    EXPECT_EQ(half.feedOverride, 50);
    EXPECT_DOUBLE_EQ(half.percent, 37.5);
    EXPECT_DOUBLE_EQ(*half.remainingSec, 100);
    p.SetFeedOverride(150, 1070.0);
    EXPECT_DOUBLE_EQ(*p.Figures(1070.0).remainingSec, 50 / 1.5);
    EXPECT_DOUBLE_EQ(p.Figures(1076.0).percent, 48.75) << "9 s of line 3 in 6 s";
    EXPECT_DOUBLE_EQ(p.Figures(1090.0).percent, 50) << "never past the end of line 3";
}

TEST(RunProgress, NeverMovesBackAndStopsTheClockWhenDone) {
    RunProgress p;
    p.BeginEntry(2, "P", 1, 4, {0, 10, 20, 60, 100}, 0.0);
    for (int line : {0, 1, 2})
        p.Taken(line);
    p.Pending(1, 5.0); // line 2
    for (int line : {3, 3, 4})
        p.Taken(line);
    p.Pending(6, 6.0); // a count read before the batch went out would point at line 0
    EXPECT_EQ(p.Figures(6.0).line, 2);

    p.Finished(80.0);
    const ProgressFigures f = p.Figures(500.0);
    EXPECT_DOUBLE_EQ(f.percent, 100);
    EXPECT_DOUBLE_EQ(f.elapsedSec, 80);
    EXPECT_DOUBLE_EQ(*f.remainingSec, 0);
    EXPECT_EQ(f.done, 4);

    p.End();
    EXPECT_FALSE(p.Figures(500.0).active);
}

TEST(RunProgress, DurationText) {
    EXPECT_EQ(DurationText(0), "0:00");
    EXPECT_EQ(DurationText(59.6), "1:00");
    EXPECT_EQ(DurationText(3599), "59:59");
    EXPECT_EQ(DurationText(3600 * 2 + 61), "2:01:01");
    EXPECT_EQ(DurationText(-5), "0:00");
}

} // namespace
} // namespace kvn
