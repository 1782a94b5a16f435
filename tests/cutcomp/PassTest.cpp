/*
 * Runs whole programs through CutterCompensator with test::Compensate and compares the rewritten
 * lines, which always end with the "-END-" marker. Moves outside a compensated contour are
 * rewritten with a short G word and X, Y rounded to three decimals, and their Z and F tail is kept
 * as written. Other statements are copied unchanged. A G88 start line decides by its R whether the
 * contour that follows is offset, while G88.1 and G88.2 starts copy their moves verbatim. Tests
 * that need the radius messages, the status log or writer state across programs build their own
 * CutterCompensator.
 */
#include "CompTestUtil.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

using test::Compensate;
using Lines = std::vector<std::string>;

// 12.34567 becomes X12.346, while "Z-6.000F3000" stays exactly as typed, because only the point is
// reformatted.
TEST(CompPass, WithoutStartLineMovesAreRewrittenAndOthersCopied) {
    const Lines out = Compensate({"P1= 3 M1", "G01X10.000Y5.000Z-6.000F3000",
                                  "G01X12.34567Y5Z-6.000F3000", "G81U12.0X5.0Y5.0Z-3.0F2000"});
    const Lines want{"P1= 3 M1", "G1 X10 Y5Z-6.000F3000", "G1 X12.346 Y5Z-6.000F3000",
                     "G81U12.0X5.0Y5.0Z-3.0F2000", "-END-"};
    EXPECT_EQ(out, want);
}

// U12.0 ahead of the point and the Z/F/S tail keep their text, but X10.0 Y0.0 becomes X10 Y0. The
// small G2 arc ends at (19,0) heading -Y about its centre (18.5,0), and the next line also heads
// -Y, so the arc gets B1. The G3 arc ends heading +Y and is followed by an arc that turns back, so
// it gets no B1.
TEST(CompPass, OutputFormsOfArcsAndStartLines) {
    const Lines out = Compensate({"G88U12.0X10.0Y0.0Z-6.0F3000S18", "G03I5J0K0X20.0Y0.0Z-6.0F 3000",
                                  "G02I-0.5J0K0X19.0Y0.0Z-6.5", "G01X19.0Y-3.0F3000"});
    const Lines want{"G88U12.0X10Y0Z-6.0F3000S18", "G3 X20 Y0 I5 J0Z-6.0F 3000",
                     "G2 X19 Y0 I-0.5 J0Z-6.5B1", "G1 X19 Y-3F3000", "-END-"};
    EXPECT_EQ(out, want);
}

// An R of 0.1 or less gives no offset. R 0.1001 offsets the path to the right, and the offset
// rounds to Y-0.1 at three decimals.
TEST(CompPass, StartLineOffsetThreshold) {
    // R 0.1 is not compensated: the start line is written at once with its point reformatted.
    EXPECT_EQ(Compensate({"G88X1.50Y2.0Z-6R0.1F100", "G01X10Y2Z-6F100"}),
              (Lines{"G88X1.5Y2Z-6R0.1F100", "G1 X10 Y2Z-6F100", "-END-"}));
    // R 0.1001 is: the path moves to the right of the line.
    EXPECT_EQ(Compensate({"G88X0Y0Z-6R0.1001F100", "G01X10Y0Z-6F100"}),
              (Lines{"G88X0Y-0.1Z-6R0.1001F100", "G1 X10 Y-0.1Z-6F100", "-END-"}));
}

// Every line after G88.2 is copied byte for byte, including the radius arc. The plain G88 ends the
// copying, so its G01 is rewritten again.
TEST(CompPass, PassThroughStartCopiesItsMovesUntilTheNextStartLine) {
    const Lines out = Compensate({"G88.2U1X5Y0Z-6P0R3F100", "G01X10Y0Z-6F100", "G02R 5X20Y0",
                                  "G88X0Y0Z-6F100", "G01X10Y0Z-6F100"});
    const Lines want{"G88.2U1X5Y0Z-6P0R3F100", "G01X10Y0Z-6F100",  "G02R 5X20Y0",
                     "G88X0Y0Z-6F100",         "G1 X10 Y0Z-6F100", "-END-"};
    EXPECT_EQ(out, want);
}

// The R2 contour is held back until G81 ends it, so the G88.1 block and its move appear in the
// output ahead of the contour.
TEST(CompPass, PassThroughInsideAPendingContourIsWrittenAheadOfIt) {
    const Lines out = Compensate(
        {"G88X0Y0Z-6R2F100", "G01X10Y0Z-6F100", "G88.1X3Y3Z-1", "G01X7Y7Z-1", "G81X1Y1"});
    const Lines want{"G88.1X3Y3Z-1",      "G01X7Y7Z-1", "G88X0Y-2Z-6R2F100",
                     "G1 X10 Y-2Z-6F100", "G81X1Y1",    "-END-"};
    EXPECT_EQ(out, want);
}

// The line back to (0,0) is dropped, so the current point stays (10,0). The next G01 to (10,0) is
// then a repeated point and writes nothing, although its Z differs.
TEST(CompPass, LineBackToThePreviousStartIsDroppedAndRepeatedPointWritesNothing) {
    const Lines out = Compensate({"G88X0Y0Z-6F100", "G01X10Y0Z-6F100", "G01X0Y0Z-6F100",
                                  "G01X10Y0Z-7F100", "G01X10Y5Z-6F100"});
    const Lines want{"G88X0Y0Z-6F100", "G1 X10 Y0Z-6F100", "G1 X10 Y5Z-6F100", "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompPass, BlendingMarkWithinTenDegrees) {
    // Places the third point 10 units from (10,0) at the given angle from +X, so the second move
    // turns by exactly that many degrees.
    auto turned = [](double degrees) {
        const double a = degrees * kPi / 180;
        char buf[80];
        std::snprintf(buf, sizeof buf, "G01X%.6fY%.6fZ-6F100", 10 + 10 * std::cos(a),
                      10 * std::sin(a));
        return Compensate({"G88X0Y0Z-6F100", "G01X10Y0Z-6F100", buf});
    };
    EXPECT_EQ(turned(9)[1], "G1 X10 Y0Z-6F100B1");
    EXPECT_EQ(turned(11)[1], "G1 X10 Y0Z-6F100");
    // A right turn of 9 degrees also blends, so the ten-degree limit applies to either side.
    EXPECT_EQ(turned(-9)[1], "G1 X10 Y0Z-6F100B1");
}

// A radius of 4 is short of half the chord of 10. The centre falls on the chord midpoint (5,0),
// which is I5 J0 from the start (0,0).
TEST(CompPass, ShortRadiusArcIsReportedOnceAndUsesTheChordMidpoint) {
    CutterCompensator comp;
    std::vector<std::string> msgs;
    const Lines out =
        test::Compensate(comp, {"G88X0Y0Z-6F100", "G02R 4X10Y0Z-6F 100"}, nullptr, &msgs);
    EXPECT_EQ(out[1], "G2 X10 Y0 I5 J0Z-6F 100");
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0], kArcRadiusMessage);
}

// Each program holds one arc whose radius is too short. Exactly one message is expected whether or
// not an offset applies, and no written value may print as nan.
TEST(CompPass, ShortRadiusIsReportedOncePerArcWithOrWithoutOffset) {
    const std::vector<Lines> programs = {
        {"G88X0Y0Z-6F100", "G02R 4X10.0007Y10.0007Z-6F 100"},
        {"G88X0Y0Z-6R1F100", "G01X10Y0Z-6F100", "G02R 4X10Y10Z-6F 100"},
        {"G88X0Y0Z-6R-1F100", "G03R 4X10Y10Z-6F 100", "G01X20Y10Z-6F100"},
    };
    for (const Lines& program : programs) {
        CutterCompensator comp;
        std::vector<std::string> msgs;
        const Lines out = test::Compensate(comp, program, nullptr, &msgs);
        EXPECT_EQ(msgs.size(), 1u) << program.back();
        for (const std::string& s : out)
            EXPECT_EQ(s.find("nan"), std::string::npos) << s;
    }
}

// I0 J0 puts the centre on the start (1,1), and the arc also ends there, so it has radius zero and
// writes nothing.
TEST(CompPass, ArcAboutItsOwnStartWritesNothing) {
    EXPECT_EQ(Compensate({"G88X1Y1Z-6F100", "G03I0J0K0X1Y1Z-6F100"}),
              (Lines{"G88X1Y1Z-6F100", "-END-"}));
}

// X1.0002 rounds to 1, so the radius arc ends on its start (1,1). Each pass expects the log to
// hold only the one warning and three output lines: start, G1 and the end marker.
TEST(CompPass, RadiusArcBackToItsStartIsLoggedOnceAndSkipped) {
    CutterCompensator comp;
    CompileStatusLog log;
    for (const char* start : {"G88X1Y1Z-6F100", "G88X1Y1Z-6R3F100"}) {
        log.Write("");
        const Lines out =
            test::Compensate(comp, {start, "G02R 5X1.0002Y1Z-6F100", "G01X20Y1Z-6F100"}, &log);
        EXPECT_EQ(log.Text(), "   WARNING: Arc ends where it starts and gives only a radius, "
                              "skipped: G02R 5X1.0002Y1Z-6F100\n");
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[1].substr(0, 4), "G1 X");
        for (const std::string& s : out)
            EXPECT_EQ(s.find("nan"), std::string::npos) << s;
    }
}

// 88.1000001 compares equal to 88.1 as a float, so it starts pass-through and its G01 is copied
// unchanged. 1.00000001 reads as G1 and is rewritten.
TEST(CompPass, GWordIsComparedInSinglePrecision) {
    // 88.1000001 is 88.1 once single; 1.00000001 is 1.
    const Lines out =
        Compensate({"G88.1000001X0Y0", "G01X10Y0Z-6", "G88X0Y0Z-6", "G1.00000001X5Y0Z-6"});
    EXPECT_EQ(out, (Lines{"G88.1000001X0Y0", "G01X10Y0Z-6", "G88X0Y0Z-6", "G1 X5 Y0Z-6", "-END-"}));
}

// The first program leaves the writer at (10,0). In the next program the G01 to (10,0) is a
// repeated point and is dropped, while a fresh compensator writes it and marks it B1 for the
// straight run to (20,0).
TEST(CompPass, WriterStateCarriesOverToTheNextProgram) {
    CutterCompensator comp;
    test::Compensate(comp, {"G88X0Y0Z-6F100", "G01X10Y0Z-6F100"});
    // The next program's first line runs on from (10, 0): it still blends, and a line to
    // the very same point is no move at all.
    const Lines next = test::Compensate(comp, {"P1= 1 M1", "G01X10Y0Z-6F100", "G01X20Y0Z-6F100"});
    EXPECT_EQ(next, (Lines{"P1= 1 M1", "G1 X20 Y0Z-6F100", "-END-"}));
    const Lines fresh = Compensate({"P1= 1 M1", "G01X10Y0Z-6F100", "G01X20Y0Z-6F100"});
    EXPECT_EQ(fresh, (Lines{"P1= 1 M1", "G1 X10 Y0Z-6F100B1", "G1 X20 Y0Z-6F100", "-END-"}));
}

// CompensateProgram rewrites the vector in place. The leading empty entry never appears in the
// result, and an array holding only that entry comes back empty without an end marker.
TEST(CompPass, ArrayShape) {
    CutterCompensator comp;
    CompileStatusLog log;
    std::vector<std::string> only{""};
    comp.CompensateProgram(only, log);
    EXPECT_TRUE(only.empty());
    std::vector<std::string> endOnly{"", "-END-"};
    comp.CompensateProgram(endOnly, log);
    EXPECT_EQ(endOnly, (Lines{"-END-"}));
    // Reading stops at the end marker.
    std::vector<std::string> tail{"", "G81X1", "-END-", "G01X5Y5"};
    comp.CompensateProgram(tail, log);
    EXPECT_EQ(tail, (Lines{"G81X1", "-END-"}));
}

} // namespace
} // namespace kvn
