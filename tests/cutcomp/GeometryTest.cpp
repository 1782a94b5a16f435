#include "cutcomp/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kvn {
namespace {

TEST(CompGeometry, ClampsAndSides) {
    EXPECT_EQ(SideOf(0), 1);
    EXPECT_EQ(SideOf(-1e-300), -1);
    EXPECT_EQ(ArcCosR(1.0000001), 0);
    EXPECT_DOUBLE_EQ(ArcCosR(-2), kPi);
    EXPECT_DOUBLE_EQ(ArcCosR(0.5), kPi / 3);
    EXPECT_DOUBLE_EQ(ArcSinR(1), kPi / 2);
    EXPECT_DOUBLE_EQ(ArcSinR(-1), -kPi / 2);
    EXPECT_DOUBLE_EQ(ArcSinR(0.5), kPi / 6);
}

TEST(CompGeometry, RoundingFollowsTheNumberText) {
    // Halves go away from zero after the value is cut to 15 significant digits, so a value
    // printed as x.xxx5 rounds up even where its double lies a hair below the half.
    EXPECT_EQ(RoundCoord(1.0005), 1.001);
    EXPECT_EQ(RoundCoord(-1.0005), -1.001);
    EXPECT_EQ(RoundCoord(2.6745), 2.675);
    EXPECT_EQ(RoundCoord(0.0004999), 0);
    EXPECT_FALSE(std::signbit(RoundCoord(-0.0004)));
    EXPECT_EQ(RoundCoord(12.34567), 12.346);
    EXPECT_EQ(RoundCoord(1234567.8915), 1234567.892); // beyond the arithmetic short cut
    EXPECT_EQ(RoundDist(0.0125), 0.013);
    EXPECT_EQ(DistRounded({0, 0}, {3, 4}), 5);
    EXPECT_EQ(DistRounded({0, 0}, {0.0002, 0.0002}), 0);
}

TEST(CompGeometry, ArcAnglesDivideByTheGivenRadius) {
    const ArcGeom zero = ArcAngles({1, 2}, {3, 4}, {0, 0}, 0);
    EXPECT_EQ(zero.StartAngle, 0);
    EXPECT_EQ(zero.EndAngle, 0);
    const ArcGeom g = ArcAngles({0, 5}, {0, -5}, {0, 0}, 5);
    EXPECT_EQ(g.StartAngle, static_cast<float>(kPi / 2));
    EXPECT_EQ(g.EndAngle, static_cast<float>(3 * kPi / 2));
    // A point outside the stated radius is clamped onto the +X direction.
    EXPECT_EQ(ArcAngles({7, 0.1}, {7, -0.1}, {0, 0}, 5).StartAngle, 0);
    EXPECT_EQ(ArcAngles({7, 0.1}, {7, -0.1}, {0, 0}, 5).EndAngle, static_cast<float>(2 * kPi));
}

TEST(CompGeometry, ArcCentreSidesAndShortChordMessage) {
    std::vector<std::string> msgs;
    const RadiusMessage onMsg = [&](const std::string& m) { msgs.push_back(m); };

    for (int sigma : {1, -1}) {
        const ArcGeom g = ArcCentre({0, 0}, {10, 0}, 5, sigma, onMsg);
        EXPECT_NEAR(g.Centre.X, 5, 1e-12);
        EXPECT_NEAR(g.Centre.Y, 0, 1e-12);
    }
    EXPECT_TRUE(msgs.empty());

    const ArcGeom tooSmall = ArcCentre({0, 0}, {10, 0}, 4, 1, onMsg);
    EXPECT_EQ(tooSmall.Centre, (PointXY{5, 0}));
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0], "Error: Distance between starting point and end point of arc\r\n"
                       "is larger than 2 times the radius of the arc");

    EXPECT_LT(ArcCentre({0, 0}, {10, 0}, 10, 1).Centre.Y, 0);
    EXPECT_GT(ArcCentre({0, 0}, {10, 0}, 10, -1).Centre.Y, 0);
    EXPECT_GT(ArcCentre({0, 0}, {10, 0}, -10, 1).Centre.Y, 0);
    EXPECT_LT(ArcCentre({0, 0}, {10, 0}, -10, -1).Centre.Y, 0);

    // A chord of no length has no bearing; the result stays finite.
    const ArcGeom degenerate = ArcCentre({1, 1}, {1, 1}, 3, 1);
    EXPECT_TRUE(std::isfinite(degenerate.Centre.X) && std::isfinite(degenerate.Centre.Y));
}

TEST(CompGeometry, AngleGap) {
    EXPECT_DOUBLE_EQ(AngleGap(350, 5), 15);
    EXPECT_DOUBLE_EQ(AngleGap(-80, 280), 0);
    EXPECT_DOUBLE_EQ(AngleGap(10, 30), 20);
}

TEST(CompGeometry, OutsideCorner) {
    struct Case {
        double off, th1, th2;
        int k1, k2;
        bool outside;
    };
    const Case cases[] = {
        {2, 0, kPi / 2, 1, 1, true},   // left turn, right offset
        {2, 0, -kPi / 2, 1, 1, false}, // right turn
        {-2, 0, kPi / 2, 1, 1, false},
        {-2, 0, -kPi / 2, 1, 1, true},
        {2, 0, kPi, 1, 1, true}, // exact reversal
        {-2, 0, kPi, 1, 1, false},
        {-2, 0, kPi, 1, 3, true}, // reversal next to a kind-3 arc
        {2, 0, kPi, 3, 1, false},
        {2, 0, 0.4 * kPi / 180, 1, 1, false}, // rounds to 0 degrees: inside
        {2, 0, 0.6 * kPi / 180, 1, 1, true},  // rounds to 1 degree
        {0, 0, -kPi / 2, 1, 1, true},         // no offset counts as outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOutsideCorner(c.off, c.th1, c.th2, c.k1, c.k2), c.outside)
            << c.off << " " << c.th1 << " " << c.th2 << " " << c.k1 << c.k2;
}

TEST(CompGeometry, LineHeadings) {
    EXPECT_NEAR(std::fmod(LineHeading({0, 0}, {10, 0}), 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(LineHeading({0, 0}, {0, 10}), 5 * kPi / 2, 1e-12);
    EXPECT_NEAR(LineHeading({0, 0}, {-10, 0}), kPi, 1e-12);
    EXPECT_NEAR(LineHeading({0, 0}, {0, -10}), 3 * kPi / 2, 1e-12);
    // With the tiny extra length a line of no length heads along +X.
    EXPECT_NEAR(LineHeading({3, 3}, {3, 3}, 1e-9), 2 * kPi, 1e-12);
    const PointXY p = OffsetPoint({0, 0}, 0, 2); // right of +X is -Y
    EXPECT_NEAR(p.X, 0, 1e-12);
    EXPECT_NEAR(p.Y, -2, 1e-12);
}

} // namespace
} // namespace kvn
