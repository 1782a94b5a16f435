// The compensated tool path of closed contours of lines and arcs, checked against the round-
// joined offset of an independent polygon library. The contours start in the middle of a
// straight side, where the path closes on itself; the open seam of a contour starting on an
// outside corner, open contours and features smaller than the cutter are pinned elsewhere.
#include "CompTestUtil.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

namespace kvn {
namespace {

struct Elem {
    bool arc = false;
    PointXY to;
    PointXY centre;
    bool cw = false;
};

struct Contour {
    const char* name;
    PointXY start;
    std::vector<Elem> elems;
    // An arc meeting an arc at an inside corner ends at the next arc's shifted start, not at
    // the crossing of the two shifted circles (pinned in the offset tests): checked only with
    // the offset that makes that corner an outside one.
    bool arcArcInsideWhenGrown = false;
};

Elem L(double x, double y) {
    return Elem{false, {x, y}, {}, false};
}
Elem A(double x, double y, double cx, double cy, bool cw) {
    return Elem{true, {x, y}, {cx, cy}, cw};
}

Contour Reversed(const Contour& c) {
    Contour r{c.name, c.start, {}, c.arcArcInsideWhenGrown};
    for (size_t i = c.elems.size(); i-- > 0;) {
        const PointXY to = i == 0 ? c.start : c.elems[i - 1].to;
        Elem e = c.elems[i];
        e.to = to;
        e.cw = !e.cw;
        r.elems.push_back(e);
    }
    return r;
}

std::string Fmt(const char* f, double a, double b, double c = 0, double d = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

// The compiled statements of a contour; arcs by centre (relative I and J) or by radius.
std::vector<std::string> Statements(const Contour& c, double off, bool byRadius) {
    std::vector<std::string> s;
    s.push_back(Fmt("G88U10.0X%.4fY%.4fZ-6.0R%gF3000S18", c.start.X, c.start.Y, off));
    PointXY cur = c.start;
    for (const Elem& e : c.elems) {
        if (!e.arc) {
            s.push_back(Fmt("G01X%.4fY%.4fZ-6.0F3000", e.to.X, e.to.Y));
        } else {
            // Written G3 runs clockwise, G2 counter-clockwise.
            const char* code = e.cw ? "G03" : "G02";
            if (byRadius) {
                const double r = std::hypot(e.to.X - e.centre.X, e.to.Y - e.centre.Y);
                s.push_back(std::string(code) +
                            Fmt("R %.4fX%.4fY%.4fZ-6.0F 3000", r, e.to.X, e.to.Y));
            } else {
                s.push_back(std::string(code) +
                            Fmt("I%.4fJ%.4fK0", e.centre.X - cur.X, e.centre.Y - cur.Y) +
                            Fmt("X%.4fY%.4fZ-6.0F 3000", e.to.X, e.to.Y));
            }
        }
        cur = e.to;
    }
    return s;
}

// The contour itself as a fine polygon.
std::vector<PointXY> Outline(const Contour& c) {
    std::vector<PointXY> pts{c.start};
    PointXY cur = c.start;
    for (const Elem& e : c.elems) {
        if (e.arc) {
            const double r = std::hypot(cur.X - e.centre.X, cur.Y - e.centre.Y);
            const double a0 = std::atan2(cur.Y - e.centre.Y, cur.X - e.centre.X);
            const double a1 = std::atan2(e.to.Y - e.centre.Y, e.to.X - e.centre.X);
            double sweep = e.cw ? a0 - a1 : a1 - a0;
            sweep = std::fmod(sweep + 4 * kPi, 2 * kPi);
            // Chords within 0.1 micrometre of the arc.
            const double step = std::sqrt(8 * r * 1e-4);
            const int n = std::max(2, static_cast<int>(std::ceil(sweep * r / step)));
            for (int i = 1; i < n; ++i) {
                const double a = a0 + (e.cw ? -1 : 1) * sweep * i / n;
                pts.push_back({e.centre.X + r * std::cos(a), e.centre.Y + r * std::sin(a)});
            }
        }
        pts.push_back(e.to);
        cur = e.to;
    }
    pts.pop_back(); // back at the start
    return pts;
}

constexpr double kScale = 1e4;

std::vector<std::vector<PointXY>> ClipperOffsetOf(const std::vector<PointXY>& outline,
                                                  double delta) {
    ClipperLib::Path path;
    for (const PointXY& p : outline)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.X * kScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.Y * kScale)));
    ClipperLib::ClipperOffset co(2.0, 0.0002 * kScale);
    co.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths sol;
    co.Execute(sol, delta * kScale);
    std::vector<std::vector<PointXY>> out;
    for (const ClipperLib::Path& p : sol) {
        std::vector<PointXY> loop;
        for (const ClipperLib::IntPoint& q : p)
            loop.push_back({q.X / kScale, q.Y / kScale});
        if (!loop.empty()) loop.push_back(loop.front());
        out.push_back(std::move(loop));
    }
    return out;
}

// Distance from points to a set of polylines, through a grid of square cells (0.5 mm unless
// told); anything beyond the neighbouring cells counts as twice the cell size.
class NearestSegment {
  public:
    explicit NearestSegment(const std::vector<std::vector<PointXY>>& lines, double cell = 0.5)
        : perMm_(1 / cell) {
        for (const auto& l : lines)
            for (const PointXY& p : l) {
                x0_ = std::min(x0_, Cell(p.X) - 2);
                y0_ = std::min(y0_, Cell(p.Y) - 2);
                nx_ = std::max(nx_, Cell(p.X) + 3);
                ny_ = std::max(ny_, Cell(p.Y) + 3);
            }
        nx_ -= x0_;
        ny_ -= y0_;
        cells_.resize(static_cast<size_t>(std::max(0L, nx_ * ny_)));
        for (const auto& l : lines)
            for (size_t i = 1; i < l.size(); ++i) {
                const size_t id = segs_.size();
                segs_.emplace_back(l[i - 1], l[i]);
                const long ax = Cell(l[i - 1].X), bx = Cell(l[i].X);
                const long ay = Cell(l[i - 1].Y), by = Cell(l[i].Y);
                for (long x = std::min(ax, bx); x <= std::max(ax, bx); ++x)
                    for (long y = std::min(ay, by); y <= std::max(ay, by); ++y)
                        cells_[Index(x, y)].push_back(id);
            }
    }
    double Distance(PointXY p) const {
        double best = 2 / perMm_;
        const long cx = Cell(p.X), cy = Cell(p.Y);
        if (cx - 1 < x0_ || cy - 1 < y0_ || cx + 1 >= x0_ + nx_ || cy + 1 >= y0_ + ny_) return best;
        for (long x = cx - 1; x <= cx + 1; ++x)
            for (long y = cy - 1; y <= cy + 1; ++y)
                for (size_t id : cells_[Index(x, y)])
                    best = std::min(best, ToSegment(p, segs_[id].first, segs_[id].second));
        return best;
    }

    static double ToSegment(PointXY p, PointXY a, PointXY b) {
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
    }

  private:
    long Cell(double v) const { return static_cast<long>(std::floor(v * perMm_)); }
    size_t Index(long x, long y) const { return static_cast<size_t>((x - x0_) * ny_ + (y - y0_)); }
    double perMm_;
    long x0_ = 1L << 40, y0_ = 1L << 40, nx_ = -(1L << 40), ny_ = -(1L << 40);
    std::vector<std::pair<PointXY, PointXY>> segs_;
    std::vector<std::vector<size_t>> cells_;
};

std::vector<PointXY> Densify(const std::vector<PointXY>& line, double step) {
    std::vector<PointXY> out;
    for (size_t i = 1; i < line.size(); ++i) {
        const PointXY a = line[i - 1], b = line[i];
        const int n =
            std::max(1, static_cast<int>(std::ceil(std::hypot(b.X - a.X, b.Y - a.Y) / step)));
        for (int k = 0; k < n; ++k)
            out.push_back({a.X + (b.X - a.X) * k / n, a.Y + (b.Y - a.Y) * k / n});
    }
    if (!line.empty()) out.push_back(line.back());
    return out;
}

double SignedArea(const std::vector<PointXY>& pts) {
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const PointXY p = pts[i], q = pts[(i + 1) % pts.size()];
        a += p.X * q.Y - q.X * p.Y;
    }
    return a / 2;
}

std::vector<Contour> Shapes() {
    const double h = 40 - std::sqrt(900.0 - 625.0); // bumps of radius 30 over a chord of 50
    return {
        {"rectangle", {50, 0}, {L(100, 0), L(100, 60), L(0, 60), L(0, 0), L(50, 0)}},
        {"rounded rectangle",
         {50, 0},
         {L(90, 0), A(100, 10, 90, 10, false), L(100, 50), A(90, 60, 90, 50, false), L(10, 60),
          A(0, 50, 10, 50, false), L(0, 10), A(10, 0, 10, 10, false), L(50, 0)}},
        {"convex pentagon",
         {35, 0},
         {L(70, 0), L(100, 40), L(60, 80), L(10, 60), L(0, 0), L(35, 0)}},
        {"concave U",
         {50, 0},
         {L(100, 0), L(100, 80), L(70, 80), L(70, 30), L(30, 30), L(30, 80), L(0, 80), L(0, 0),
          L(50, 0)}},
        {"notched rectangle",
         {50, 0},
         {L(100, 0), L(100, 60), L(65, 60), A(35, 60, 50, 60, true), L(0, 60), L(0, 0), L(50, 0)}},
        {"two bumps",
         {50, 0},
         {L(100, 0), L(100, 40), A(50, 40, 75, h, false), A(0, 40, 25, h, false), L(0, 0),
          L(50, 0)},
         true},
    };
}

struct Result {
    double toClipper = 0;   // farthest point of our path from the library's offset
    double fromClipper = 0; // farthest point of the library's offset from our path
};

Result Check(const Contour& c, double off, bool byRadius) {
    CutterCompensator comp;
    const std::vector<std::string> out = test::Compensate(comp, Statements(c, off, byRadius));
    PointXY start;
    const std::vector<test::PathPiece> path = test::ReadPath(out, &start);
    std::vector<PointXY> ours = test::SamplePath(path, 0.05);

    const std::vector<PointXY> outline = Outline(c);
    // A right-hand offset grows a counter-clockwise contour.
    const double delta = SignedArea(outline) > 0 ? off : -off;
    const auto theirs = ClipperOffsetOf(outline, delta);

    Result r;
    const NearestSegment toTheirs(theirs);
    for (const PointXY& p : ours)
        r.toClipper = std::max(r.toClipper, toTheirs.Distance(p));
    const NearestSegment toOurs({ours});
    for (const auto& loop : theirs)
        for (const PointXY& p : Densify(loop, 0.05))
            r.fromClipper = std::max(r.fromClipper, toOurs.Distance(p));
    return r;
}

class CompClipperCrossCheck : public ::testing::TestWithParam<Contour> {};

TEST_P(CompClipperCrossCheck, ClosedContourWithinOneHundredthOfAMillimetre) {
    const Contour& shape = GetParam();
    for (bool ccw : {true, false})
        for (double off : {3.0, -3.0})
            for (bool byRadius : {false, true}) {
                const Contour c = ccw ? shape : Reversed(shape);
                const bool hasArc = std::any_of(c.elems.begin(), c.elems.end(),
                                                [](const Elem& e) { return e.arc; });
                if (byRadius && !hasArc) continue;
                const bool grows = (ccw ? off : -off) > 0;
                if (c.arcArcInsideWhenGrown && grows) continue;
                const Result r = Check(c, off, byRadius);
                const std::string what = std::string(ccw ? "ccw" : "cw") + " off " +
                                         std::to_string(off) + (byRadius ? " by radius" : "");
                EXPECT_LE(r.toClipper, 0.01) << what;
                EXPECT_LE(r.fromClipper, 0.01) << what;
            }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CompClipperCrossCheck, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<Contour>& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// The closest the tool centre comes to the contour along the compensated path.
double ClosestApproach(const Contour& c, double off) {
    CutterCompensator comp;
    PointXY start;
    const auto path = test::ReadPath(test::Compensate(comp, Statements(c, off, false)), &start);
    std::vector<PointXY> ring = Outline(c);
    ring.push_back(ring.front());
    const NearestSegment near({ring}, std::fabs(off));
    double closest = 1e300;
    for (const PointXY& p : test::SamplePath(path, 0.05))
        closest = std::min(closest, near.Distance(p));
    return closest;
}

TEST(CompGouges, ALineInsideASpikeNarrowerThanTheCutterIsDropped) {
    // A long thin spike whose first side runs on almost straight from the side before: the
    // next corner cuts that side's offset back past its start, and the path must not cut
    // into the spike's other side.
    const Contour spike{"spike",
                        {25.0974, 3.3308},
                        {L(-7.1667, -3.2526), L(-44.4810, -10.9319), L(24.3769, -17.9401),
                         L(57.8941, -21.4649), A(57.3615, 9.9142, 105.8023, -4.9577, true),
                         L(25.0974, 3.3308)}};
    EXPECT_GE(ClosestApproach(spike, -6), 6 - 0.01);
}

// A simple closed contour of random lines and arcs about the origin: corners at sorted
// angles, some nearly in line with their neighbours, some sharp, sides bulging either way.
// It starts in the middle of its first side, a line. Empty when the outline crosses itself.
Contour RandomContour(std::mt19937& rng) {
    auto uni = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    const int n = 4 + static_cast<int>(rng() % 7);
    // Corners well apart and sides that bulge little keep the contour wider than the cutter
    // everywhere, so that a path that follows it without gouging exists.
    std::vector<double> ang;
    const double gap = 2 * kPi / n;
    for (int i = 0; i < n; ++i)
        ang.push_back(gap * (i + uni(0.1, 0.9)));
    std::vector<PointXY> v;
    for (int i = 0; i < n; ++i) {
        const double r = uni(30, 70);
        v.push_back({r * std::cos(ang[i]), r * std::sin(ang[i])});
    }
    // Now and then a corner almost in line with its neighbours.
    for (int i = 1; i + 1 < n; ++i)
        if (rng() % 4 == 0) {
            const double t = uni(0.3, 0.7), e = uni(-1e-3, 1e-3);
            const PointXY a = v[i - 1], b = v[i + 1];
            v[i] = {a.X + t * (b.X - a.X) - e * (b.Y - a.Y),
                    a.Y + t * (b.Y - a.Y) + e * (b.X - a.X)};
        }
    const PointXY start{(v[0].X + v[1].X) / 2, (v[0].Y + v[1].Y) / 2};
    Contour c{"random", start, {}};
    for (int i = 1; i <= n; ++i) {
        const PointXY a = v[i - 1], b = v[i % n];
        const double half = std::hypot(b.X - a.X, b.Y - a.Y) / 2;
        if (i == 1 || rng() % 2 == 0 || half < 0.5) {
            c.elems.push_back(L(b.X, b.Y));
        } else {
            // Sagitta s to the right of the chord (negative: left); the centre lies across.
            const double s = (rng() % 2 ? 1 : -1) * uni(0.05, 0.5) * half;
            const double r = (half * half + s * s) / (2 * std::fabs(s));
            const PointXY d{(b.X - a.X) / (2 * half), (b.Y - a.Y) / (2 * half)};
            const PointXY nr{d.Y, -d.X};
            const double k = s - (s > 0 ? r : -r);
            const PointXY m{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
            c.elems.push_back(A(b.X, b.Y, m.X + k * nr.X, m.Y + k * nr.Y, s < 0));
        }
    }
    c.elems.push_back(L(start.X, start.Y));

    ClipperLib::Path path;
    for (const PointXY& p : Outline(c))
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.X * kScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.Y * kScale)));
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygon(path, simple);
    const double area = std::fabs(ClipperLib::Area(path));
    if (simple.size() != 1 ||
        std::fabs(std::fabs(ClipperLib::Area(simple[0])) - area) > 1e-6 * area)
        c.elems.clear();
    return c;
}

// Generated simple contours, each compensated by a few offsets either way, are held to what
// the controller needs: every written arc starts and ends on its circle, no written point
// lies farther from the contour than twice the offset, and the tool centre never comes
// closer to the contour than the offset. KVN_COMP_CONTOURS sets how many (a long run takes
// thousands).
TEST(CompRandomContours, ArcsOnTheirCirclesNoFarPointsNoGouges) {
    const char* env = std::getenv("KVN_COMP_CONTOURS");
    const int wanted = env ? std::atoi(env) : 100;
    std::mt19937 rng(28031);
    int checked = 0, narrow = 0, offCircle = 0, far = 0, gouged = 0, reported = 0;
    double worstCircle = 0, worstFar = 0, worstGouge = 0;
    while (checked < wanted) {
        const Contour c = RandomContour(rng);
        if (c.elems.empty()) continue; // crosses itself: no single true offset to hold it to
        ++checked;
        std::vector<PointXY> ring = Outline(c);
        ring.push_back(ring.front());
        const double area = SignedArea(ring);
        for (double off : {3.2, -3.2, 6.0, -6.0})
            for (bool byRadius : {false, true}) {
                CutterCompensator comp;
                const auto out = test::Compensate(comp, Statements(c, off, byRadius));
                PointXY start;
                const auto path = test::ReadPath(out, &start);
                // Where the library's offset falls apart in pieces, or the tool cannot reach
                // the start (it lies in a spike or neck narrower than the cutter), no path
                // that follows the contour from its start can keep clear of it.
                const auto loops = ClipperOffsetOf(ring, area > 0 ? off : -off);
                if (loops.size() != 1 ||
                    NearestSegment(loops, std::fabs(off)).Distance(start) > 0.01) {
                    ++narrow;
                    continue;
                }
                bool bad = false;
                for (const test::PathPiece& p : path) {
                    if (p.arc) {
                        const double gap =
                            std::fabs(std::hypot(p.from.X - p.centre.X, p.from.Y - p.centre.Y) -
                                      std::hypot(p.to.X - p.centre.X, p.to.Y - p.centre.Y));
                        worstCircle = std::max(worstCircle, gap);
                        if (gap > 0.01) ++offCircle, bad = true;
                    }
                    double d = 1e300;
                    for (size_t i = 1; i < ring.size(); ++i)
                        d = std::min(d, NearestSegment::ToSegment(p.to, ring[i - 1], ring[i]));
                    worstFar = std::max(worstFar, d / std::fabs(off));
                    if (d > 2 * std::fabs(off) + 0.01) ++far, bad = true;
                }
                const NearestSegment near({ring}, std::fabs(off));
                double closest = 1e300;
                PointXY at;
                for (const PointXY& p : test::SamplePath(path, 0.05))
                    if (const double d = near.Distance(p); d < closest) closest = d, at = p;
                worstGouge = std::max(worstGouge, std::fabs(off) - closest);
                if (closest < std::fabs(off) - 0.01) ++gouged, bad = true;
                if (bad && ++reported <= 12) {
                    std::string prog;
                    for (const std::string& s : Statements(c, off, byRadius))
                        prog += s + "\n";
                    for (const std::string& s : out)
                        prog += "  > " + s + "\n";
                    ADD_FAILURE() << "contour " << checked << " off " << off
                                  << (byRadius ? " by radius" : "") << ", closest to the contour "
                                  << closest << " mm at " << at.X << " " << at.Y << "\n"
                                  << prog;
                }
            }
    }
    EXPECT_EQ(offCircle, 0) << "worst " << worstCircle << " mm";
    EXPECT_EQ(far, 0) << "worst " << worstFar << " offsets";
    EXPECT_EQ(gouged, 0) << "worst " << worstGouge << " mm";
    std::printf("%d contours (%d compensations skipped, narrower than the cutter): arcs off their "
                "circle %d (worst %.4f mm), far points %d (worst "
                "%.2f offsets), gouging paths %d (worst %.4f mm)\n",
                checked, narrow, offCircle, worstCircle, far, worstFar, gouged, worstGouge);
}

} // namespace
} // namespace kvn
