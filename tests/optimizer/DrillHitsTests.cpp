// Stroke texts and the order of the strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "optimizer/DenseReference.h"
#include "optimizer/DrillHits.h"
#include "optimizer/EventPump.h"

namespace kvn {
namespace {

TEST(DrillHits, ReferenceSpindleLeadsTheText) {
    DrillJob job;
    job.tools.resize(9);
    job.tools[5].X = 10;
    job.tools[5].Y = -32;
    CoverTable table;
    CliqueRec c;
    c.X = 100;
    c.Y = 200;
    c.Z = 12;
    c.Tool = 5;
    c.Face = 5;
    table.cliques.push_back(c);
    const std::vector<ChosenRec> chosen = {{0, {{1, 3}, {2, 5}, {3, 7}}}};
    const std::vector<DrillHitRec> hits = BuildHits(job, table, chosen);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Spindles, " 5, 3, 7 " + std::string(91, ' '));
    EXPECT_EQ(hits[0].Holes, " 2, 1, 3 " + std::string(91, ' '));
    EXPECT_EQ(hits[0].X, 110.0f);
    EXPECT_EQ(hits[0].Y, 168.0f);
    EXPECT_EQ(hits[0].Z, 12.0f);
}

TEST(DrillHits, LongSpindleListIsCutAtOneHundredCharacters) {
    std::string text(kHitTextWidth, ' ');
    for (int s = 10; s <= 39; ++s)
        PutListItem(text, s, false);
    CloseList(text);
    std::string expected;
    for (int s = 10; s <= 34; ++s)
        expected += " " + std::to_string(s) + ",";
    expected.back() = ' ';
    EXPECT_EQ(text, expected);
    ASSERT_EQ(text.size(), 100u);

    // In front: the newest lead pushes the tail out.
    std::string lead(kHitTextWidth, ' ');
    for (int s = 10; s <= 39; ++s)
        PutListItem(lead, s, true);
    CloseList(lead);
    EXPECT_EQ(lead.substr(0, 8), " 39, 38,");
    EXPECT_EQ(lead.size(), 100u);
    EXPECT_EQ(lead.substr(92), " 16, 15 ");
}

DrillHitRec At(float x, float y, int face = 5) {
    DrillHitRec h;
    h.X = x;
    h.Y = y;
    h.Face = static_cast<std::int16_t>(face);
    h.Spindles = std::to_string(static_cast<int>(x)) + "/" + std::to_string(static_cast<int>(y));
    return h;
}

std::vector<std::string> Order(std::vector<DrillHitRec> hits, float L, float H) {
    DrillJob job;
    job.L = L;
    job.H = H;
    std::vector<DrillHitRec> ref = hits;
    std::function<void()> none;
    EventPump pump(none);
    SequenceHits(hits, job, pump);
    dense::Sequence(ref, job);
    std::vector<std::string> a, b;
    for (const DrillHitRec& h : hits)
        a.push_back(h.Spindles);
    for (const DrillHitRec& h : ref)
        b.push_back(h.Spindles);
    EXPECT_EQ(a, b) << "the dense reference orders differently";
    return a;
}

using Names = std::vector<std::string>;

TEST(SequenceHits, OrderingRules) {
    // One hit is the whole tour.
    EXPECT_EQ(Order({At(5, 5)}, 100, 100), Names{"5/5"});
    // Nearest first from the far corner (100, 100).
    EXPECT_EQ(Order({At(10, 10), At(90, 90), At(50, 50)}, 100, 100),
              (Names{"90/90", "50/50", "10/10"}));
    // Equal distances under every weight: the lower index goes first.
    EXPECT_EQ(Order({At(100, 120), At(100, 80)}, 100, 100), (Names{"100/120", "100/80"}));
    EXPECT_EQ(Order({At(100, 80), At(100, 120)}, 100, 100), (Names{"100/80", "100/120"}));
    // Face 5 first, whatever the tour's order, then face 2.
    EXPECT_EQ(Order({At(90, 110, 2), At(80, 80), At(10, 110, 2), At(20, 20)}, 100, 100),
              (Names{"80/80", "20/20", "90/110", "10/110"}));
    // Faces in the order 5, 1, 3, 2, 4.
    EXPECT_EQ(Order({At(-10, 50, 3), At(110, 50, 4), At(50, -10, 1), At(50, 110, 2), At(50, 50)},
                    100, 100),
              (Names{"50/50", "50/-10", "-10/50", "50/110", "110/50"}));
}

int RowChanges(const Names& order) {
    int changes = 0;
    for (std::size_t i = 1; i < order.size(); ++i)
        changes +=
            order[i].substr(order[i].find('/')) != order[i - 1].substr(order[i - 1].find('/'));
    return changes;
}

TEST(SequenceHits, TheShortestOfTheWeightedToursWins) {
    // Two rows of six hits 100 mm apart along X. Rows far apart: a low X weight works along
    // one row and back along the other. Rows close together: a higher X weight goes back
    // and forth between the rows.
    for (const auto& [gap, snake] : {std::pair{400.0f, true}, std::pair{60.0f, false}}) {
        std::vector<DrillHitRec> hits;
        for (int i = 0; i < 6; ++i) {
            hits.push_back(At(100.0f * i, 100));
            hits.push_back(At(100.0f * i, 100 + gap));
        }
        const Names order = Order(hits, 600, 100 + gap + 100);
        EXPECT_EQ(RowChanges(order) == 1, snake) << gap;
    }
}

TEST(SequenceHits, HitsBeyondTheFirstBoundAreStillVisitedOnce) {
    // Edge hits lie outside the panel's rectangle, farther than any step's first bound.
    std::vector<DrillHitRec> hits = {At(-500, -500, 1), At(10, 10),       At(-400, -600, 1),
                                     At(900, -400, 3),  At(-300, 700, 4), At(20, 120, 2)};
    Names order = Order(hits, 100, 100);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], "10/10");
    EXPECT_EQ(order[3], "900/-400");
    std::sort(order.begin(), order.end());
    EXPECT_EQ(std::unique(order.begin(), order.end()), order.end());
}

TEST(SequenceHits, GridSearchGivesTheTourOfAFullScan) {
    // Clustered and scattered hits, duplicates, and far-off edge hits, for every weight.
    std::mt19937 rng(7);
    std::vector<DrillHitRec> hits;
    for (int i = 0; i < 400; ++i) {
        const int kind = static_cast<int>(rng() % 10);
        float x = static_cast<float>(rng() % 2400) + 0.1f * static_cast<float>(rng() % 10);
        float y = static_cast<float>(rng() % 1200);
        if (kind == 0 && !hits.empty()) {
            x = hits[rng() % hits.size()].X;
            y = hits[rng() % hits.size()].Y;
        } else if (kind == 1) {
            y = -static_cast<float>(rng() % 40);
        } else if (kind == 2) {
            x = 32.0f * static_cast<float>(rng() % 20);
            y = 37;
        }
        hits.push_back(At(x, y));
    }
    std::function<void()> none;
    EventPump pump(none);
    for (float w : kSequenceWeights) {
        std::vector<int> fast;
        const float total = NearestTour(hits, w, 2400, 1200, fast, pump);
        float refTotal = 0;
        EXPECT_EQ(fast, dense::Tour(hits, w, 2400, 1200, refTotal)) << w;
        EXPECT_EQ(total, refTotal) << w;
    }
}

TEST(EventPump, RunsOnATimeBudgetNotPerUnit) {
    int calls = 0;
    const std::function<void()> count = [&] { ++calls; };
    EventPump busy(count, std::chrono::microseconds(0));
    for (int i = 0; i < 255; ++i)
        busy.Tick();
    EXPECT_EQ(calls, 0); // the clock is not even read every unit
    busy.Tick();
    EXPECT_EQ(calls, 1);
    EventPump patient(count, std::chrono::hours(1));
    for (int i = 0; i < 100000; ++i)
        patient.Tick();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace kvn
