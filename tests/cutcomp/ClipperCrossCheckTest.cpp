// The compensated tool path of closed contours of lines and arcs, checked against the round-
// joined offset of an independent polygon library. The contours start in the middle of a
// straight side, where the path closes on itself; the open seam of a contour starting on an
// outside corner, open contours and features smaller than the cutter are pinned elsewhere.
#include "CompTestUtil.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// Distance from points to a set of polylines, through a grid of 0.5 mm cells; anything beyond
// the neighbouring cells counts as 1 mm (far outside the tolerance).
class NearestSegment {
  public:
    explicit NearestSegment(const std::vector<std::vector<PointXY>>& lines) {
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
        double best = 1.0;
        const long cx = Cell(p.X), cy = Cell(p.Y);
        if (cx - 1 < x0_ || cy - 1 < y0_ || cx + 1 >= x0_ + nx_ || cy + 1 >= y0_ + ny_) return best;
        for (long x = cx - 1; x <= cx + 1; ++x)
            for (long y = cy - 1; y <= cy + 1; ++y)
                for (size_t id : cells_[Index(x, y)])
                    best = std::min(best, ToSegment(p, segs_[id].first, segs_[id].second));
        return best;
    }

  private:
    static long Cell(double v) { return static_cast<long>(std::floor(v * 2)); }
    size_t Index(long x, long y) const { return static_cast<size_t>((x - x0_) * ny_ + (y - y0_)); }
    static double ToSegment(PointXY p, PointXY a, PointXY b) {
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
    }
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

} // namespace
} // namespace kvn
