// Choosing head positions, on cover tables written out by hand: each case runs through the
// real chooser and through the dense reference.
#include <gtest/gtest.h>

#include <algorithm>

#include "optimizer/ChooseCliques.h"
#include "optimizer/DenseReference.h"
#include "optimizer/EventPump.h"

namespace kvn {
namespace {

struct CliqueSpec {
    std::vector<std::pair<int, int>> holes; // (hole, spindle), in hole order
    int tool = 0;                           // reference spindle; first spindle when 0
    int extraCount = 0;                     // holes two spindles reach are counted twice
};

CoverTable SparseTable(std::vector<CliqueSpec> specs, int nHoles) {
    CoverTable t;
    for (CliqueSpec& s : specs) {
        std::sort(s.holes.begin(), s.holes.end());
        CliqueRec c;
        c.Tool = s.tool ? s.tool : s.holes.front().second;
        c.Hole = s.holes.front().first;
        for (auto [h, sp] : s.holes)
            if (sp == c.Tool) c.Hole = h;
        c.Count = static_cast<int>(s.holes.size()) + s.extraCount;
        t.cliques.push_back(c);
        t.first.push_back(static_cast<std::uint32_t>(t.entries.size()));
        for (auto [h, sp] : s.holes)
            t.entries.push_back({h, sp});
        t.live.push_back(static_cast<int>(s.holes.size()));
    }
    t.first.push_back(static_cast<std::uint32_t>(t.entries.size()));
    IndexHoles(t, nHoles);
    return t;
}

dense::Table DenseTable(const std::vector<CliqueSpec>& specs, int nHoles) {
    dense::Table t;
    CoverTable sparse = SparseTable(specs, nHoles);
    t.cliques = sparse.cliques;
    for (const CliqueSpec& s : specs) {
        std::vector<std::int16_t> col(nHoles + 1, 0);
        for (auto [h, sp] : s.holes)
            col[h] = static_cast<std::int16_t>(sp);
        t.cover.push_back(col);
    }
    return t;
}

struct Outcome {
    std::vector<int> order;
    std::vector<std::vector<CoverEntry>> columns;
    std::vector<CliqueRec> cliques;
};

Outcome Collect(const std::vector<ChosenRec>& chosen, const std::vector<CliqueRec>& cliques) {
    Outcome o;
    for (const ChosenRec& c : chosen) {
        o.order.push_back(c.clique);
        o.columns.push_back(c.column);
    }
    o.cliques = cliques;
    return o;
}

// Runs both choosers and checks they agree; returns the real one's outcome.
Outcome Choose(const std::vector<CliqueSpec>& specs, int nHoles) {
    CoverTable sparse = SparseTable(specs, nHoles);
    std::function<void()> none;
    EventPump pump(none);
    Outcome real = Collect(ChooseCliques(sparse, nHoles, pump), sparse.cliques);
    dense::Table d = DenseTable(specs, nHoles);
    Outcome ref = Collect(dense::Choose(d, nHoles), d.cliques);
    EXPECT_EQ(real.order, ref.order);
    EXPECT_EQ(real.columns.size(), ref.columns.size());
    for (std::size_t i = 0; i < real.columns.size() && i < ref.columns.size(); ++i) {
        EXPECT_EQ(real.columns[i].size(), ref.columns[i].size());
        if (real.columns[i].size() != ref.columns[i].size()) continue;
        for (std::size_t e = 0; e < real.columns[i].size(); ++e) {
            EXPECT_EQ(real.columns[i][e].hole, ref.columns[i][e].hole);
            EXPECT_EQ(real.columns[i][e].spindle, ref.columns[i][e].spindle);
        }
    }
    for (std::size_t k = 0; k < real.cliques.size(); ++k)
        EXPECT_EQ(real.cliques[k].Tool, ref.cliques[k].Tool) << "clique " << k;
    return real;
}

CliqueSpec Holes(std::initializer_list<int> hs, int spindle = 1) {
    CliqueSpec s;
    for (int h : hs)
        s.holes.emplace_back(h, spindle++);
    return s;
}

TEST(ChooseCliques, WorkedChoices) {
    struct Case {
        const char* name;
        std::vector<CliqueSpec> cliques;
        int holes;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"a hole drilled by one clique only", {Holes({1})}, 1, {0}},
        {"twins: the first is chosen, the other retired", {Holes({1, 2}), Holes({1, 2})}, 2, {0}},
        {"chain A={1,2} B={2,3} C={3,4}: A then C",
         {Holes({1, 2}), Holes({2, 3}), Holes({3, 4})},
         4,
         {0, 2}},
        {"triangle A={1,2} B={2,3} C={3,1}: stage 2 takes A then B",
         {Holes({1, 2}), Holes({2, 3}), Holes({1, 3})},
         3,
         {0, 1}},
        {"two clumps are covered one after the other",
         {Holes({1, 2}), Holes({2, 3}), Holes({1, 3}), Holes({4, 5}), Holes({5, 6}), Holes({4, 6})},
         6,
         {0, 1, 3, 4}},
        {"a lone candidate dominates: B={2,3,4} is the only clique for hole 3",
         {Holes({1, 2}), Holes({2, 3, 4}), Holes({4, 5}), Holes({5, 1})},
         5,
         {1, 3}},
        {"a hole without a dominant clique is looked at again in the next pass, in hole order",
         {Holes({6, 7}), Holes({6, 8}), Holes({7, 9}), Holes({8, 10}), Holes({1, 2}), Holes({1, 3}),
          Holes({2, 4}), Holes({3, 5})},
         10,
         {6, 7, 2, 3, 4, 0}},
        {"greedy: the largest count first, then the earliest member on equal counts",
         {Holes({1, 2}), Holes({2, 3, 4}), Holes({4, 5}), Holes({5, 6}), Holes({6, 1}),
          Holes({3, 5})},
         6,
         {1, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Choose(c.cliques, c.holes).order, c.expected);
    }
}

TEST(ChooseCliques, ClumpMembersJoinInSweepOrder) {
    // Cliques 3 and 4 share holes with clique 0; 1 and 2 only through them, so they join in
    // the second sweep: the member list is 0, 3, 4, 1, 2. After 0 and 1 are taken, 4 and 2
    // are left with one hole each, and 4 wins the tie by its place in the list.
    const std::vector<CliqueSpec> cliques = {
        Holes({1, 2}), Holes({4, 5}), Holes({5, 6}), Holes({2, 4}), Holes({1, 6}),
    };
    EXPECT_EQ(Choose(cliques, 6).order, (std::vector<int>{0, 1, 4}));
}

TEST(ChooseCliques, SubtractedCliqueIsLedByTheSpindleOfItsFirstRemainingHole) {
    CliqueSpec c = Holes({2});
    CliqueSpec k;
    k.holes = {{2, 7}, {3, 9}, {4, 8}};
    k.tool = 7;
    CliqueSpec d = Holes({3, 4});
    CoverTable t = SparseTable({c, k, d}, 4);
    std::vector<unsigned> mark(5, 0);
    auto subtract = [&](int by, unsigned stamp) {
        for (const CoverEntry* e = t.Begin(by); e != t.End(by); ++e)
            mark[e->hole] = stamp;
        return SubtractClique(t, mark, stamp, 1);
    };
    EXPECT_FALSE(subtract(0, 1));
    EXPECT_EQ(t.cliques[1].Tool, 9);
    EXPECT_EQ(t.cliques[1].Count, 2);
    EXPECT_FALSE(subtract(0, 2)); // nothing left to take: the spindle stays
    EXPECT_EQ(t.cliques[1].Tool, 9);
    EXPECT_TRUE(subtract(2, 3));
    EXPECT_EQ(t.cliques[1].Tool, 0);
    EXPECT_EQ(t.cliques[1].Count, 0);
}

TEST(ChooseCliques, CliqueLeftWithoutHolesIsRetiredWhateverItsCount) {
    // X reaches hole 2 with two spindles (count 3 for two holes). A, alone on hole 1, takes
    // both of X's holes; X must not come back in stage 2 as a stroke that drills nothing.
    CliqueSpec a = Holes({1, 2, 3});
    CliqueSpec x = Holes({2, 3});
    x.extraCount = 1;
    const Outcome o = Choose({a, x}, 3);
    EXPECT_EQ(o.order, (std::vector<int>{0}));
    for (const auto& col : o.columns)
        EXPECT_FALSE(col.empty());
}

} // namespace
} // namespace kvn
