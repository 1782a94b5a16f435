#include "CompTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

using test::Compensate;
using Lines = std::vector<std::string>;

size_t CountPrefix(const Lines& out, const char* prefix) {
    return static_cast<size_t>(std::count_if(
        out.begin(), out.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

TEST(CompOffset, WorkedExampleOutsideCorner) {
    const Lines out = Compensate({"G88X0Y0Z-6R2F3000", "G01X10Y0Z-6F3000", "G01X10Y10Z-6.5F2000"});
    const Lines want{"G88X0Y-2Z-6R2F3000", "G1 X10 Y-2Z-6F3000B1", "G2 X12 Y0 I0 J2Z-6.5F2000B1",
                     "G1 X12 Y10Z-6.5F2000", "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompOffset, WorkedExampleInsideCorner) {
    const Lines out = Compensate({"G88X0Y0Z-6R-2F3000", "G01X10Y0Z-6F3000", "G01X10Y10Z-6.5F2000"});
    const Lines want{"G88X0Y2Z-6R-2F3000", "G1 X8 Y2Z-6F3000", "G1 X8 Y10Z-6.5F2000", "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompOffset, AlmostStraightContinuationGetsNoJoinArc) {
    // A turn of under one degree to the left: outside, but the gap is too small to close.
    const Lines out = Compensate({"G88X0Y0Z-6R2F100", "G01X10Y0Z-6F100", "G01X20Y0.15Z-6F100"});
    EXPECT_EQ(CountPrefix(out, "G2"), 0u);
    EXPECT_EQ(CountPrefix(out, "G3"), 0u);
    EXPECT_EQ(CountPrefix(out, "G1 "), 2u);
    EXPECT_EQ(out[1], "G1 X10 Y-2Z-6F100B1");
}

const Lines kSquare{"G88X0Y0Z-6R{off}F100", "G01X10Y0Z-1F100", "G01X10Y10Z-2F100",
                    "G01X0Y10Z-3F100", "G01X0Y0Z-4F100"};

Lines WithOffset(Lines lines, const std::string& off) {
    lines[0].replace(lines[0].find("{off}"), 5, off);
    return lines;
}

TEST(CompOffset, ClosedSquareInsideMeetsAtTheSeamCrossing) {
    const Lines out = Compensate(WithOffset(kSquare, "-2"));
    const Lines want{"G88X2Y2Z-6R-2F100", "G1 X8 Y2Z-1F100", "G1 X8 Y8Z-2F100",
                     "G1 X2 Y8Z-3F100",   "G1 X2 Y2Z-4F100", "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompOffset, ClosedSquareOutsideLeavesTheSeamOpen) {
    const Lines out = Compensate(WithOffset(kSquare, "2"));
    const Lines want{
        "G88X0Y-2Z-6R2F100",          "G1 X10 Y-2Z-1F100B1",        "G2 X12 Y0 I0 J2Z-2F100B1",
        "G1 X12 Y10Z-2F100B1",        "G2 X10 Y12 I-2 J0Z-3F100B1", "G1 X0 Y12Z-3F100B1",
        "G2 X-2 Y10 I0 J-2Z-4F100B1", "G1 X-2 Y0Z-4F100",           "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompOffset, ClosedContourStartingMidSideClosesOnItself) {
    const Lines out = Compensate({"G88X5Y0Z-6R2F100", "G01X10Y0Z-6F100", "G01X10Y10Z-6F100",
                                  "G01X0Y10Z-6F100", "G01X0Y0Z-6F100", "G01X5Y0Z-6F100"});
    EXPECT_EQ(out.front(), "G88X5Y-2Z-6R2F100");
    EXPECT_EQ(out[out.size() - 2], "G1 X5 Y-2Z-6F100");
    EXPECT_EQ(CountPrefix(out, "G2 "), 4u);
}

TEST(CompOffset, StartLineOnly) {
    EXPECT_EQ(Compensate({"G88X3Y4Z-6R2F100", "G81X1Y1"}),
              (Lines{"G88X3Y4Z-6R2F100", "G81X1Y1", "-END-"}));
}

// The writer takes each statement's depth and feed from the move it ends, also where the
// construction writes nothing for a move.
TEST(CompOffset, StraightContinuationCarriesTheTailOfItsLaterLine) {
    const Lines out =
        Compensate({"G88X0Y0Z-6R2F100", "G01X10Y0Z-1F100", "G01X20Y0Z-2F100", "G01X20Y10Z-3F100"});
    const Lines want{"G88X0Y-2Z-6R2F100", "G1 X20 Y-2Z-2F100B1", "G2 X22 Y0 I0 J2Z-3F100B1",
                     "G1 X22 Y10Z-3F100", "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompOffset, ArcSmallerThanTheOffsetIsDroppedAndItsNeighboursMeet) {
    // A fillet of radius 3 at an inside corner with the offset 5 towards its centre.
    const Lines out = Compensate(
        {"G88X0Y0Z-6R-5F100", "G01X20Y0Z-1F100", "G02I0J3K0X23Y3Z-2F 100", "G01X23Y20Z-3F100"});
    const Lines want{"G88X0Y5Z-6R-5F100", "G1 X18 Y5Z-1F100", "G1 X18 Y20Z-3F100", "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompOffset, TangentArcsWithTheOffsetTowardsBothCentres) {
    const Lines out =
        Compensate({"G88X10Y0Z-6R-2F100", "G02I-10J0K0X0Y10Z-1F 100", "G02I0J-5K0X-5Y5Z-2F 100"});
    const Lines want{"G88X8Y0Z-6R-2F100", "G2 X0 Y8 I-8 J0Z-1F 100B1", "G2 X-3 Y5 I0 J-3Z-2F 100",
                     "-END-"};
    EXPECT_EQ(out, want);
}

TEST(CompOffset, ArcAfterArcInsideCornerMeetsAtTheCrossingOfTheShiftedCircles) {
    // Two bumps of radius 30 meeting in a valley at (50, 40), offset outwards: the shifted
    // circles cross at (50, 44.958), where the first arc ends and the second begins, each
    // about its own centre.
    const Lines out = Compensate({"G88X100Y40Z-6R3F100", "G02I-25J-16.5831K0X50Y40Z-1F 100",
                                  "G02I-25J-16.5831K0X0Y40Z-2F 100"});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], "G88X102.5Y41.658Z-6R3F100");
    EXPECT_EQ(out[1].rfind("G2 X50 Y44.958 I-27.5 J-18.241Z-1F 100", 0), 0u) << out[1];
    EXPECT_EQ(out[2].rfind("G2 X-2.5 Y41.658 I-25 J-21.541Z-2F 100", 0), 0u) << out[2];
}

TEST(CompOffset, ArcsGivenByRadiusMatchArcsGivenByCentre) {
    CutterCompensator a;
    CutterCompensator b;
    const Lines byCentre =
        test::Compensate(a, {"G88X10Y0Z-6R3F100", "G02I-10J0K0X0Y10Z-6F 100", "G01X-20Y10Z-6F100"});
    const Lines byRadius =
        test::Compensate(b, {"G88X10Y0Z-6R3F100", "G02R 10X0Y10Z-6F 100", "G01X-20Y10Z-6F100"});
    EXPECT_EQ(byCentre, byRadius);
}

TEST(CompOffset, ContoursEndedByEachReason) {
    // Another start line, another statement and the end marker each end a contour.
    const Lines out =
        Compensate({"G88X0Y0Z-6R1F100", "G01X10Y0Z-6F100", "G88X0Y5Z-6R-1F100", "G01X10Y5Z-6F100",
                    "G81X1Y1", "G01X50Y50Z-6F100", "G88X0Y9Z-6R1F100", "G01X10Y9Z-6F100"});
    const Lines want{
        "G88X0Y-1Z-6R1F100", "G1 X10 Y-1Z-6F100", "G88X0Y6Z-6R-1F100", "G1 X10 Y6Z-6F100",
        "G81X1Y1",           "G88X0Y8Z-6R1F100",  "G1 X10 Y8Z-6F100",  "-END-"};
    EXPECT_EQ(out, want);
}

// An inside corner into or out of a fillet half a millimetre larger than the offset: the
// shifted fillet (radius 0.5) is small but real, and is written.
TEST(CompOffset, ArcWithAShiftedRadiusBelowOneIsKept) {
    const struct {
        const char* name;
        Lines lines;
    } cases[] = {
        {"line to arc",
         {"G88X0Y0Z-6R-6F100", "G01X50Y0Z-6F100", "G02I-6.5J0K0X43.5Y6.5Z-6F 100",
          "G01X0Y6.5Z-6F100"}},
        {"arc to small arc",
         {"G88X0Y0Z-6R-6F100", "G01X50Y0Z-6F100", "G02I0J50K0X100Y50Z-6F 100",
          "G02I0J-6.5K0X93.5Y43.5Z-6F 100", "G01X93.5Y0Z-6F100"}},
        {"small arc to arc",
         {"G88X0Y0Z-6R-6F100", "G01X50Y0Z-6F100", "G02I0J6.5K0X56.5Y6.5Z-6F 100",
          "G02I0J-50K0X6.5Y-43.5Z-6F 100", "G01X6.5Y-100Z-6F100"}},
    };
    for (const auto& c : cases) {
        const Lines out = Compensate(c.lines);
        PointXY start;
        const auto path = test::ReadPath(out, &start);
        // Either end of the written fillet lies on its shifted circle.
        const auto onSmallCircle = [](PointXY q, PointXY c) {
            return std::fabs(std::hypot(q.X - c.X, q.Y - c.Y) - 0.5) < 1e-3;
        };
        const bool small = std::any_of(path.begin(), path.end(), [&](const test::PathPiece& p) {
            return p.arc && (onSmallCircle(p.from, p.centre) || onSmallCircle(p.to, p.centre));
        });
        EXPECT_TRUE(small) << c.name << ": no arc of radius 0.5 in\n"
                           << ::testing::PrintToString(out);
    }
}

} // namespace
} // namespace kvn
