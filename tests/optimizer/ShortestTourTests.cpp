// The shortest head travel sequencing: the tour improvement on its own, and the optimizer
// with Sequencing Shortest against its exact order on generated panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <tuple>

#include "log/CompileStatusLog.h"
#include "optimizer/DrillHead.h"
#include "optimizer/DrillHits.h"
#include "optimizer/EventPump.h"
#include "optimizer/OptimizeDrilling.h"
#include "optimizer/ShortestTour.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

std::vector<int> Improved(const std::vector<TourPoint>& points, double x0, double y0,
                          std::vector<int> order) {
    const std::function<void()> none;
    EventPump pump(none);
    ImproveTour(points, x0, y0, order, pump);
    return order;
}

std::vector<int> Identity(std::size_t n) {
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    return order;
}

TEST(ImproveTour, SquareVisitedCrosswiseIsWalkedAroundItsEdges) {
    // From (200, 100): to (100, 100), across to (0, 0), along to (100, 0), across to (0, 100):
    // 100 + 141.42 + 100 + 141.42. Around the edges it is 400.
    const std::vector<TourPoint> square = {{100, 100}, {0, 0}, {100, 0}, {0, 100}};
    const std::vector<int> crosswise = Identity(4);
    EXPECT_NEAR(PathLength(square, 200, 100, crosswise), 200 + 200 * std::sqrt(2.0), 1e-9);
    const std::vector<int> order = Improved(square, 200, 100, crosswise);
    EXPECT_DOUBLE_EQ(PathLength(square, 200, 100, order), 400);
    EXPECT_EQ(order.front(), 0); // the start corner stays where it was
}

TEST(ImproveTour, AStrokeMovesWhereNoReversalHelps) {
    // From (0, 0) through three top-face strokes to one of face 1. Reversing any stretch of
    // the three makes the path longer (341.9, 345.2, 342.7 against 334.2); taking the first
    // to the end of its face gives the shortest order, 72.8 + 67.1 + 102.0 + 41.2 = 283.1.
    const std::vector<TourPoint> points = {{100, 0, 5}, {20, 70, 5}, {80, 100, 5}, {90, 40, 1}};
    const std::vector<int> order = Improved(points, 0, 0, Identity(4));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3}));
    EXPECT_NEAR(PathLength(points, 0, 0, order), 283.09, 0.01);
}

TEST(ImproveTour, TwoStrokesMoveTurnedRound) {
    // Four top-face strokes, then one of face 1, from (0, 0): 334.2 in the given order, and
    // no reversal or forward move improves it. Taking the first two to the end of the face
    // turned round gives the shortest, 100.5 + 41.2 + 30.0 + 78.1 + 60.0 = 309.8.
    const std::vector<TourPoint> points = {
        {0, 100, 5}, {60, 50, 5}, {100, 10, 5}, {90, 50, 5}, {60, 100, 1}};
    const std::vector<int> order = Improved(points, 0, 0, Identity(5));
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 0, 4}));
    EXPECT_NEAR(PathLength(points, 0, 0, order), 309.83, 0.01);
}

TEST(ImproveTour, RandomOrderBecomesAGoodTour) {
    // 400 points in a 1 m square in random order: about 200 m; a good tour is near
    // 0.7124 * sqrt(n * area) = 14.25 m. Within 10 % of that takes both kinds of move (2-opt
    // alone ends near 15.9 m).
    std::mt19937 rng(11);
    std::vector<TourPoint> points(400);
    for (TourPoint& p : points)
        p = {static_cast<double>(rng() % 1000), static_cast<double>(rng() % 1000), 5};
    const std::vector<int> order = Improved(points, 0, 0, Identity(points.size()));
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Identity(points.size()));
    EXPECT_LT(PathLength(points, 0, 0, order), 1.1 * 14248);
}

TEST(ImproveTour, GroupsKeepTheirRunsWhenTheyLieOnTopOfEachOther) {
    // Three groups spread over the same square: joining near points across groups would
    // shorten the path, and must not happen. The single-point group and a group of two
    // at the end test the edges of the runs. Point 0 is of a face no order takes: it
    // stays out.
    std::mt19937 rng(3);
    std::vector<TourPoint> points = {{400, 400, 7}};
    std::vector<int> groups;
    for (int g : {5, 1, 3, 2}) {
        const int count = g == 1 ? 1 : g == 2 ? 2 : 120;
        for (int i = 0; i < count; ++i) {
            points.push_back(
                {static_cast<double>(rng() % 800), static_cast<double>(rng() % 800), g});
            groups.push_back(g);
        }
    }
    std::vector<int> start = Identity(points.size());
    start.erase(start.begin());
    const std::vector<int> order = Improved(points, 800, 800, start);
    std::vector<int> seen;
    for (int q : order)
        seen.push_back(points[q].group);
    EXPECT_EQ(seen, groups);
    EXPECT_LT(PathLength(points, 800, 800, order), 0.5 * PathLength(points, 800, 800, start));
}

// ---- the optimizer with Sequencing Shortest --------------------------------------------------

struct Outcome {
    OptimizerResult result;
    std::string log;
};

Outcome Optimize(const OptimizerInput& panel, Sequencing sequencing, bool compare = false) {
    OptimizerInput in = panel;
    in.sequencing = sequencing;
    in.compareOrders = compare;
    CompileStatusLog log;
    Outcome r;
    r.result = OptimizeDrilling(std::move(in), log);
    r.log = log.Text();
    return r;
}

using StrokeKey = std::tuple<int, std::string, std::string, float, float, float>;

std::vector<StrokeKey> Strokes(const std::vector<DrillHitRec>& hits) {
    std::vector<StrokeKey> keys;
    for (const DrillHitRec& h : hits)
        keys.emplace_back(h.Face, h.Spindles, h.Holes, h.X, h.Y, h.Z);
    std::sort(keys.begin(), keys.end());
    return keys;
}

int FaceRank(int face) {
    return static_cast<int>(std::find(std::begin(kFaceOrder), std::end(kFaceOrder), face) -
                            std::begin(kFaceOrder));
}

// Head travel of compiled strokes, from the far corner: each top-face stroke's point less
// the offset of its reference spindle (the first of its spindle text).
double TopFaceHeadTravel(const std::vector<DrillHitRec>& hits, const ToolTable& tools,
                         const OptimizerInput& panel) {
    std::vector<TourPoint> heads;
    for (const DrillHitRec& h : hits) {
        const int ref = static_cast<int>(LeadNum(h.Spindles.substr(0, h.Spindles.find(','))));
        heads.push_back({h.X - static_cast<float>(tools[ref].XOffset),
                         h.Y - static_cast<float>(tools[ref].YOffset), 5});
    }
    return PathLength(heads, panel.L, panel.H, Identity(heads.size()));
}

class ShortestSequencing : public ::testing::TestWithParam<std::tuple<int, unsigned>> {
  protected:
    ToolTable head = testing::DrillHead();
    LimitsRec limits = testing::HeadLimits();
};

TEST_P(ShortestSequencing, SameStrokesInAShorterOrderEveryTime) {
    const auto [holes, seed] = GetParam();
    const OptimizerInput panel = testing::GeneratePanel(holes, seed, head, limits);
    const Outcome exact = Optimize(panel, Sequencing::Exact);
    const Outcome shortest = Optimize(panel, Sequencing::Shortest);
    ASSERT_TRUE(exact.result.ok);
    ASSERT_TRUE(shortest.result.ok);

    EXPECT_EQ(Strokes(shortest.result.hits), Strokes(exact.result.hits));
    for (std::size_t i = 1; i < shortest.result.hits.size(); ++i)
        ASSERT_LE(FaceRank(shortest.result.hits[i - 1].Face),
                  FaceRank(shortest.result.hits[i].Face))
            << "stroke " << i;

    EXPECT_EQ(shortest.result.exactTravel, exact.result.exactTravel);
    EXPECT_LT(shortest.result.shortestTravel, exact.result.exactTravel);
    // One extra line, after the sequencing line, and no warning in it.
    const std::string line =
        "   Head Travel:  " + FormatNumber(exact.result.exactTravel / 1000, 1, 2, 2) +
        " m before,  " + FormatNumber(shortest.result.shortestTravel / 1000, 1, 2, 2) +
        " m after\n";
    EXPECT_EQ(shortest.log, exact.log + line);
    EXPECT_EQ(line.find("WAR"), std::string::npos);

    // The same input gives the same strokes in the same order.
    const Outcome again = Optimize(panel, Sequencing::Shortest);
    ASSERT_EQ(again.result.hits.size(), shortest.result.hits.size());
    for (std::size_t i = 0; i < again.result.hits.size(); ++i) {
        const DrillHitRec &a = again.result.hits[i], &b = shortest.result.hits[i];
        ASSERT_EQ(std::tie(a.Face, a.Spindles, a.X, a.Y, a.Z),
                  std::tie(b.Face, b.Spindles, b.X, b.Y, b.Z))
            << "stroke " << i;
    }

    // Measuring the shortest order under Exact changes nothing of the exact result.
    const Outcome measured = Optimize(panel, Sequencing::Exact, true);
    EXPECT_EQ(measured.log, exact.log);
    EXPECT_DOUBLE_EQ(measured.result.shortestTravel, shortest.result.shortestTravel);
    EXPECT_EQ(measured.result.headTravel, exact.result.headTravel);
    for (std::size_t i = 0; i < measured.result.hits.size(); ++i)
        ASSERT_EQ(measured.result.hits[i].Spindles + measured.result.hits[i].Holes,
                  exact.result.hits[i].Spindles + exact.result.hits[i].Holes)
            << "stroke " << i;
}

INSTANTIATE_TEST_SUITE_P(GeneratedPanels, ShortestSequencing,
                         ::testing::Values(std::make_tuple(60, 1u), std::make_tuple(300, 2u),
                                           std::make_tuple(900, 3u), std::make_tuple(1500, 4u)));

TEST(ShortestSequencingTravel, IsMeasuredWhereTheHeadGoes) {
    // Top-face holes only, so that a stroke's head position follows from its text.
    const ToolTable head = testing::DrillHead();
    const LimitsRec limits = testing::HeadLimits();
    OptimizerInput panel = testing::GeneratePanel(400, 9u, head, limits);
    HoleList top(1);
    for (std::size_t j = 1; j < panel.holes.size(); ++j)
        if (panel.holes[j].P == 5 && panel.holes[j].Tag.empty()) top.push_back(panel.holes[j]);
    panel.holes = top;
    const Outcome exact = Optimize(panel, Sequencing::Exact);
    const Outcome shortest = Optimize(panel, Sequencing::Shortest);
    EXPECT_NEAR(TopFaceHeadTravel(exact.result.hits, head, panel), exact.result.exactTravel, 0.1);
    EXPECT_NEAR(TopFaceHeadTravel(shortest.result.hits, head, panel),
                shortest.result.shortestTravel, 0.1);
    EXPECT_LT(shortest.result.shortestTravel, 0.9 * exact.result.exactTravel);
}

} // namespace
} // namespace kvn
