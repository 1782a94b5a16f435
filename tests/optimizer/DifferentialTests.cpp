// The optimizer against the dense reference on many small generated panels: random heads
// (with spindles close enough to reach one hole twice), mirrored and not, inch and metric,
// all faces, exact duplicates and holes at the very edge of the tolerances, tagged holes.
#include <gtest/gtest.h>

#include <random>

#include "optimizer/DenseReference.h"
#include "optimizer/DrillHead.h"
#include "optimizer/OptimizeDrilling.h"

namespace kvn {
namespace {

using testing::Hole;
using testing::Spindle;

struct Rng {
    std::mt19937 gen;
    // Int(n) is gen() modulo n, so n must be positive; Of picks one element of a built-in array.
    int Int(int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); }
    template <class T, std::size_t N> T Of(const T (&v)[N]) { return v[Int(N)]; }
};

// Builds a head of 3 to 12 spindles. Before the occasional offset, x runs from -16 to 48 and y
// from -16 to 32. The table is closed by an empty ToolRec, and the kinds list favours kind 1 but
// includes 0.
ToolTable RandomHead(Rng& r) {
    ToolTable t(1);
    const int n = 3 + r.Int(10);
    const double offsets[] = {0, 0.4, 0.5, 1.0, -0.5};
    const double lengths[] = {60, 60, 60, 40};
    const double diameters[] = {5, 5, 8, 5.3, 35};
    const int kinds[] = {1, 1, 1, 1, 2, 2, 3, 4, 0};
    for (int i = 0; i < n; ++i) {
        // A small lattice, so that spindles often stand within a tolerance of each other and
        // reach one hole together.
        const double x = 16.0 * (r.Int(5) - 1) + (r.Int(3) == 0 ? r.Of(offsets) : 0);
        const double y = 16.0 * (r.Int(4) - 1) + (r.Int(4) == 0 ? r.Of(offsets) : 0);
        t.push_back(Spindle(r.Of(kinds), x, y, r.Of(lengths), r.Of(diameters)));
    }
    t.push_back(ToolRec{});
    return t;
}

OptimizerInput RandomPanel(Rng& r, const ToolTable& tools, const LimitsRec& limits) {
    OptimizerInput in;
    in.tools = &tools;
    in.limits = &limits;
    const bool inch = r.Int(3) == 0;
    // One panel in three is in inches: lengths and depths are divided by unitFactor, while
    // diameters are not.
    in.unitFactor = inch ? 25.4 : 1;
    const float unit = static_cast<float>(in.unitFactor);
    in.fieldMirrored = r.Int(2) == 0;
    in.fieldOriginY = r.Int(3) == 0 ? 0 : 20.0 * r.Int(6);
    in.S = 18 / unit;
    in.L = static_cast<float>(100 + 16 * r.Int(30)) / unit;
    in.H = static_cast<float>(100 + 16 * r.Int(20)) / unit;
    // holes[0] is an empty placeholder, so real holes start at 1.
    in.holes.emplace_back();
    const float jitter[] = {0, 0, 0, 0, 0.3f, 0.55f, 0.59f, 0.6f, -0.59f, 1.2f};
    const float depths[] = {10, 12, 12.4f, 12.6f, 13, 18, 40};
    const float diameters[] = {5, 5, 5, 8, 5.4f, 5.5f, 35, 7.6f};
    // The panel gets 1 to 30 holes. After the first, one in ten copies a random hole from
    // holes[1..j], all of them already pushed.
    const int n = 1 + r.Int(30);
    for (int j = 0; j < n; ++j) {
        if (j > 0 && r.Int(10) == 0) { // an exact duplicate of an earlier hole
            in.holes.push_back(in.holes[1 + r.Int(j)]);
            continue;
        }
        // One hole in three goes on an edge face 1 to 4, and the rest on face 5.
        const int face = r.Int(3) == 0 ? 1 + r.Int(4) : 5;
        const float x = 16.0f * static_cast<float>(r.Int(24)) + r.Of(jitter);
        const float y = 16.0f * static_cast<float>(r.Int(16)) + r.Of(jitter);
        HoleRec h = Hole(x / unit, y / unit, r.Of(depths) / unit, r.Of(diameters), face, in.S);
        // A tag names a spindle from 1 to tools.size() - 2, skipping row 0 and the closing row.
        // For example, a 5-spindle head has size 7 and gets tags 1 to 5.
        if (r.Int(8) == 0) h.Tag = std::to_string(1 + r.Int(static_cast<int>(tools.size()) - 2));
        in.holes.push_back(h);
    }
    return in;
}

std::string Describe(const DrillHitRec& h) {
    char buf[160];
    // %.9g gives enough digits to tell any two floats apart, so equal strings mean equal
    // coordinates.
    std::snprintf(buf, sizeof buf, "P%d X%.9g Y%.9g Z%.9g T[", h.Face, h.X, h.Y, h.Z);
    return buf + h.Spindles + "] H[" + h.Holes + "]";
}

TEST(Differential, SameStrokesInTheSameOrderAsTheDenseReference) {
    // The fixed seed makes the 300 panels the same on every run.
    Rng r{std::mt19937(20240611u)};
    LimitsRec limits;
    limits.PosLim[1] = 1500;
    int strokes = 0, panels = 0;
    for (int panel = 0; panel < 300; ++panel) {
        const ToolTable tools = RandomHead(r);
        OptimizerInput in = RandomPanel(r, tools, limits);
        CompileStatusLog realLog, refLog;
        const OptimizerResult real = OptimizeDrilling(in, realLog);
        const dense::Outcome ref = dense::OptimizeDrilling(in, refLog);
        SCOPED_TRACE("panel " + std::to_string(panel));
        // Logs, clique counts, every stroke and head travel must match exactly, and each ASSERT
        // ends the test at the first panel that differs.
        ASSERT_EQ(realLog.Text(), refLog.Text());
        ASSERT_EQ(real.ok, ref.result.ok);
        ASSERT_EQ(real.cliqueCount, ref.result.cliqueCount);
        ASSERT_EQ(real.hits.size(), ref.result.hits.size());
        for (std::size_t i = 0; i < real.hits.size(); ++i)
            ASSERT_EQ(Describe(real.hits[i]), Describe(ref.result.hits[i])) << "stroke " << i;
        ASSERT_EQ(real.headTravel, ref.result.headTravel);
        // Each stroke's spindle list must hold a non-space character, so it drills something.
        for (const DrillHitRec& h : real.hits)
            EXPECT_NE(h.Spindles.find_first_not_of(' '), std::string::npos) << "empty stroke";
        strokes += static_cast<int>(real.hits.size());
        panels += real.ok;
    }
    // The generator must give real work, not a run of empty panels.
    EXPECT_GT(panels, 220);
    EXPECT_GT(strokes, 1200);
}

// Runs four GeneratePanel panels of 40, 50, 60 and 70 requested holes on the demo head, mirrored
// on even seeds.
TEST(Differential, DemoHeadPanels) {
    const ToolTable head = testing::DrillHead();
    const LimitsRec limits = testing::HeadLimits();
    for (unsigned seed = 1; seed <= 4; ++seed) {
        OptimizerInput in =
            testing::GeneratePanel(30 + 10 * static_cast<int>(seed), seed, head, limits);
        in.fieldMirrored = seed % 2 == 0;
        CompileStatusLog realLog, refLog;
        const OptimizerResult real = OptimizeDrilling(in, realLog);
        const dense::Outcome ref = dense::OptimizeDrilling(in, refLog);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_EQ(realLog.Text(), refLog.Text());
        ASSERT_EQ(real.hits.size(), ref.result.hits.size());
        for (std::size_t i = 0; i < real.hits.size(); ++i)
            ASSERT_EQ(Describe(real.hits[i]), Describe(ref.result.hits[i])) << "stroke " << i;
    }
}

} // namespace
} // namespace kvn
