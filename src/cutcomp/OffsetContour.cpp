#include "cutcomp/OffsetContour.h"

#include "util/Numbers.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// How far a corner point may lie from the programmed contour, in offsets.
constexpr double kMiterLimit = 2;
// A point this close to a circle is taken as on it (well inside the written thousandths).
constexpr double kOnCircle = 1e-4;

// An offset pointing into an arc by more than its radius is cut back to a shifted radius of 0.
double MinimumRadius(double r, int sigma, double off) {
    return sigma * off > std::fabs(r) ? Sgn(r) * std::fabs(off) : r;
}

struct MoveGeom {
    int Kind = kMoveLine;
    int Sigma = 0;
    double Radius = 0;
    PointXY Centre;
    double StartHeading = 0;
    double EndHeading = 0;
};

PointXY Dir(double heading) {
    return PointXY{std::cos(heading), std::sin(heading)};
}

// Distance h from c to the line through p along unit d, and the foot f of the perpendicular.
void FootOnLine(PointXY c, PointXY p, PointXY d, double& h, PointXY& f) {
    const double ex = p.X - c.X;
    const double ey = p.Y - c.Y;
    const double along = d.X * ex + d.Y * ey;
    const double h2 = ex * ex + ey * ey - along * along;
    h = h2 > 0 ? std::sqrt(h2) : 0;
    f = PointXY{p.X - along * d.X, p.Y - along * d.Y};
}

// Of the points where circles (c1, r1) and (c2, r2) cross, the one nearest p.
bool CircleCrossingNear(PointXY c1, double r1, PointXY c2, double r2, PointXY p, PointXY& out) {
    const double d = std::hypot(c2.X - c1.X, c2.Y - c1.Y);
    if (!(d > 0) || d > r1 + r2 || d < std::fabs(r1 - r2)) return false;
    const double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const double h = std::sqrt(std::max(0.0, r1 * r1 - x * x));
    const PointXY u{(c2.X - c1.X) / d, (c2.Y - c1.Y) / d};
    const PointXY m{c1.X + x * u.X, c1.Y + x * u.Y};
    const PointXY a{m.X - h * u.Y, m.Y + h * u.X};
    const PointXY b{m.X + h * u.Y, m.Y - h * u.X};
    out = std::hypot(a.X - p.X, a.Y - p.Y) <= std::hypot(b.X - p.X, b.Y - p.Y) ? a : b;
    return true;
}

class Construction {
  public:
    Construction(SegmentList& segs, MoveWriter& writer, ContourCarry& carry,
                 const RadiusMessage& onMessage)
        : segs_(segs), w_(writer), prev_(carry), onMessage_(onMessage) {}

    void Run(const LastMove& last);

  private:
    MoveGeom Geometry(int kind, double radius, PointXY centre, bool centreGiven, PointXY from,
                      PointXY to) const;
    void PrepareFrom(const LastMove& last);
    void StepLL(bool outside, int idx);
    void StepAL(bool outside, int idx);
    void StepLA(bool outside, int idx);
    void StepAA(bool outside, int idx);
    void Finish(int lastKind, int lastIdx);

    // The named writes; rec is the segment whose tail the statement carries.
    void StartLine() { w_.EmitMove(kMoveStartLine, q_.X, q_.Y, 0, 0, 0, segs_.At(0).Text); }
    void LineTo(int rec) { w_.EmitMove(kMoveLine, q_.X, q_.Y, 0, 0, 0, segs_.At(rec).Text); }
    void ArcTo(int sigma, double radius, PointXY centre, int rec);
    void PrevArcTo(int rec) { ArcTo(prev_.Sigma, prev_.Radius, prev_.Centre, rec); }
    void JoinArc(int rec, bool onlyOverOneDegree);
    void LineToEPrevAndJoin(int idx) {
        q_ = ePrev_;
        LineTo(prevRec_);
        JoinArc(idx, true);
    }
    void PrevArcToEPrevAndJoin(int idx, bool joinFlag) {
        q_ = ePrev_;
        PrevArcTo(prevRec_);
        JoinArc(idx, joinFlag);
    }
    void OutsideFirst() {
        pFinal_ = ePrev_;
        q_ = sCur_;
        StartLine();
    }
    void InsideFirst() {
        pFinal_ = q_;
        if (!closed_) q_ = sCur_;
        StartLine();
    }
    double ShiftedRadius(double r, int sigma) const { return std::fabs(r) - sigma * off_; }
    // Where the shifted moves meet farther from the programmed contour than the miter limit
    // allows (they run almost parallel, or their crossing is no true corner), the corner is
    // cut as a bevel: the previous move to its own shifted end, a line to the next one's
    // shifted start. Both ends then lie on their circles.
    bool BeyondMiter(PointXY q) const;
    // True when the current line and the next move are both lines meeting at an inside corner
    // whose offsets cross behind q_ (the start of the current line's offset): the line lies in
    // a spike or notch narrower than the cutter.
    bool LineVanishes(int idx) const;
    void Bevel(int idx);
    double DistToPrev(PointXY p) const;
    double DistToCur(PointXY p) const;

    SegmentList& segs_;
    MoveWriter& w_;
    ContourCarry& prev_;
    const RadiusMessage& onMessage_;

    double off_ = 0;
    PointXY pPrev_, pEnd_, ePrev_, sCur_, q_, pFinal_;
    PointXY pBefore_; // start of the previous move
    MoveGeom cur_;
    bool closed_ = false;
    bool skip_ = false;
    int k_ = 1;
    int prevRec_ = 0;
};

MoveGeom Construction::Geometry(int kind, double radius, PointXY centre, bool centreGiven,
                                PointXY from, PointXY to) const {
    MoveGeom g;
    g.Kind = kind;
    if (kind == kMoveLine) {
        g.StartHeading = g.EndHeading = LineHeading(from, to, 1e-9);
        return g;
    }
    g.Sigma = SenseOf(kind);
    g.Radius = MinimumRadius(radius, g.Sigma, off_);
    const ArcGeom a = centreGiven ? ArcAngles(from, to, centre, g.Radius)
                                  : ArcCentre(from, to, g.Radius, g.Sigma, onMessage_);
    g.Centre = a.Centre;
    g.StartHeading = a.StartAngle - g.Sigma * kPi / 2;
    g.EndHeading = a.EndAngle - g.Sigma * kPi / 2;
    return g;
}

// The contour's last move stands in for the move before the first one.
void Construction::PrepareFrom(const LastMove& last) {
    if (last.Kind == kMoveLine) {
        if (DistRounded(last.Start, last.End) != 0)
            prev_.Heading = LineHeading(last.Start, last.End);
        prev_.Radius = 0;
        prev_.Kind = kMoveLine;
    } else if (IsArc(last.Kind)) {
        const int sigma = SenseOf(last.Kind);
        const double r = MinimumRadius(last.Radius, sigma, off_);
        // The same arc comes again as the last step, which reports a radius too small.
        const ArcGeom a = last.CentreGiven() ? ArcAngles(last.Start, last.End, last.Centre, r)
                                             : ArcCentre(last.Start, last.End, r, sigma);
        prev_.Kind = last.Kind;
        prev_.Sigma = sigma;
        prev_.Radius = r;
        prev_.Centre = a.Centre;
        prev_.Heading = a.EndAngle - sigma * kPi / 2;
    }
}

void Construction::Run(const LastMove& last) {
    const SegmentRec* start = segs_.NextSegment(true);
    if (!start) return;
    const PointXY p0 = start->End();
    off_ = start->Offset;
    pFinal_ = last.Kind == kMoveContourStart ? p0 : last.End;
    PrepareFrom(last);
    pPrev_ = p0;
    pBefore_ = last.Kind == kMoveContourStart ? p0 : last.Start;
    skip_ = false;
    k_ = 1;
    closed_ = p0 == pFinal_;
    q_ = prev_.QLast;
    prevRec_ = segs_.Size() - 1;

    int lastKind = kMoveContourStart;
    int lastIdx = 0;
    while (const SegmentRec* seg = segs_.NextSegment()) {
        const int idx = segs_.Cursor();
        pEnd_ = seg->End();
        cur_ = Geometry(seg->Kind, seg->Radius, PointXY{seg->CentreX, seg->CentreY},
                        seg->CentreGiven(), pPrev_, pEnd_);
        lastKind = seg->Kind;
        lastIdx = idx;

        if (!skip_) ePrev_ = OffsetPoint(pPrev_, prev_.Heading, off_);
        sCur_ = OffsetPoint(pPrev_, cur_.StartHeading, off_);
        const bool outside =
            IsOutsideCorner(off_, prev_.Heading, cur_.StartHeading, cur_.Kind, prev_.Kind);

        const bool prevLine = prev_.Kind == kMoveLine;
        const bool curLine = cur_.Kind == kMoveLine;
        if (prevLine && curLine)
            StepLL(outside, idx);
        else if (curLine)
            StepAL(outside, idx);
        else if (prevLine)
            StepLA(outside, idx);
        else
            StepAA(outside, idx);

        if (!skip_) {
            prev_.QLast = q_;
            prev_.Kind = cur_.Kind;
            prev_.Sigma = cur_.Sigma;
            prev_.Centre = cur_.Centre;
            prev_.Radius = cur_.Radius;
            prev_.Heading = cur_.EndHeading;
            prevRec_ = idx;
            pBefore_ = pPrev_;
        }
        pPrev_ = pEnd_;
        ++k_;
    }
    Finish(lastKind, lastIdx);
}

void Construction::StepLL(bool outside, int idx) {
    skip_ = false;
    if (outside) {
        if (k_ == 1)
            OutsideFirst();
        else
            LineToEPrevAndJoin(idx);
        return;
    }
    const PointXY dp = Dir(prev_.Heading);
    const PointXY dc = Dir(cur_.StartHeading);
    const double m = dp.X, v = dp.Y, wx = dc.X, n = dc.Y;
    const double u = n * m - wx * v; // sine of the turn
    if (u != 0) {
        const double a = m * ePrev_.Y - v * ePrev_.X;
        const double b = n * sCur_.X - wx * sCur_.Y;
        q_ = PointXY{(wx * a + m * b) / u, (n * a + v * b) / u};
        if (k_ > 1 && LineVanishes(idx)) {
            // The next corner cuts this line's offset back past this one: no part of it is
            // left, and the previous line runs on to where it meets the next one's offset.
            skip_ = true;
            --k_;
            return;
        }
        if (BeyondMiter(q_))
            Bevel(idx);
        else if (k_ == 1)
            InsideFirst();
        else
            LineTo(prevRec_);
    } else if (k_ == 1) {
        OutsideFirst();
    }
    // Parallel lines in a later step run straight on: nothing to write at the junction.
}

void Construction::StepAL(bool outside, int idx) {
    skip_ = false;
    if (outside) {
        if (k_ == 1)
            OutsideFirst();
        else
            PrevArcToEPrevAndJoin(idx, true);
        return;
    }
    const double r1 = ShiftedRadius(prev_.Radius, prev_.Sigma);
    const PointXY d = Dir(cur_.StartHeading);
    double h;
    PointXY f;
    FootOnLine(prev_.Centre, sCur_, d, h, f);
    if (h >= r1) {
        q_ = f;
    } else {
        const double s = std::sqrt(r1 * r1 - h * h);
        const bool behind = h != 0 && prev_.Sigma * SideOf(off_) == 1;
        q_ = behind ? PointXY{f.X - s * d.X, f.Y - s * d.Y} : PointXY{f.X + s * d.X, f.Y + s * d.Y};
    }
    // A line that misses the shifted circle leaves the foot off the arc.
    if (h > r1 + kOnCircle || BeyondMiter(q_))
        Bevel(idx);
    else if (k_ == 1)
        InsideFirst();
    else
        PrevArcTo(prevRec_);
}

void Construction::StepLA(bool outside, int idx) {
    if (outside) {
        if (k_ == 1)
            OutsideFirst();
        else
            LineToEPrevAndJoin(idx);
        return;
    }
    const double r2 = ShiftedRadius(cur_.Radius, cur_.Sigma);
    if (!(r2 > 0)) {
        skip_ = true;
        --k_;
        return;
    }
    skip_ = false;
    const PointXY d = Dir(prev_.Heading);
    double h;
    PointXY f;
    FootOnLine(cur_.Centre, ePrev_, d, h, f);
    if (h >= r2) {
        const double k = r2 / h;
        q_ = PointXY{cur_.Centre.X + k * (f.X - cur_.Centre.X),
                     cur_.Centre.Y + k * (f.Y - cur_.Centre.Y)};
    } else {
        const double s = std::sqrt(r2 * r2 - h * h);
        const bool behind = h != 0 && cur_.Sigma * SideOf(off_) == -1;
        q_ = behind ? PointXY{f.X - s * d.X, f.Y - s * d.Y} : PointXY{f.X + s * d.X, f.Y + s * d.Y};
    }
    if (BeyondMiter(q_))
        Bevel(idx);
    else if (k_ == 1)
        InsideFirst();
    else
        LineTo(prevRec_);
}

void Construction::StepAA(bool outside, int idx) {
    if (outside || k_ == 1) {
        if (k_ == 1)
            OutsideFirst();
        else
            PrevArcToEPrevAndJoin(idx, false);
        return;
    }
    const double r1 = ShiftedRadius(prev_.Radius, prev_.Sigma);
    const double r2 = ShiftedRadius(cur_.Radius, cur_.Sigma);
    if (!(r1 > 0)) {
        q_ = prev_.QLast;
        return;
    }
    if (!(r2 > 0)) {
        skip_ = true;
        --k_;
        return;
    }
    skip_ = false;
    const PointXY c1 = prev_.Centre;
    const PointXY c2 = cur_.Centre;
    const double dist = DistRounded(c1, c2);
    if (dist == 0) {
        q_ = sCur_;
    } else {
        // Bearing of c2 from c1, clockwise from +Y.
        double beta = ArcCosR((c2.Y - c1.Y) / dist);
        if (!(c2.X > c1.X)) beta = 2 * kPi - beta;
        const double x = (dist * dist + r1 * r1 - r2 * r2) / (2 * dist);
        const double h2 = r1 * r1 - x * x;
        const double h = h2 > 0 ? std::sqrt(h2) : 0;
        const double a1 = ArcSinR(h / r1);
        const double a2 = ArcSinR(h / r2);
        // The common chord lies behind c1: look the other way along the line of centres.
        if (r1 * std::cos(a1) + r2 * std::cos(a2) - dist > 1e-5 &&
            r2 * std::cos(a2) > r1 * std::cos(a1))
            beta += kPi;
        const double t = (ePrev_.X - c1.X) * std::sin(beta + kPi / 2) +
                         (ePrev_.Y - c1.Y) * std::cos(beta + kPi / 2);
        const int side = std::fabs(t) < 1e-5 ? SideOf(off_) : Sgn(t);
        const PointXY cross{c1.X + r1 * std::sin(beta + side * a1),
                            c1.Y + r1 * std::cos(beta + side * a1)};
        // Circles that do not meet have no crossing, and a crossing far off the contour is not
        // the corner we are after.
        const bool meet = std::fabs(std::hypot(cross.X - c2.X, cross.Y - c2.Y) - r2) <= kOnCircle;
        if (meet && !BeyondMiter(cross)) {
            q_ = cross;
        } else {
            // The crossing of the two circles nearest the corner, when there is one.
            PointXY near;
            if (!CircleCrossingNear(c1, r1, c2, r2, pPrev_, near) || BeyondMiter(near)) {
                Bevel(idx);
                return;
            }
            q_ = near;
        }
    }
    PrevArcTo(prevRec_);
}

double DistToArc(PointXY p, PointXY from, PointXY to, PointXY c, int sigma) {
    const double r = std::hypot(from.X - c.X, from.Y - c.Y);
    const double a0 = std::atan2(from.Y - c.Y, from.X - c.X);
    const double a1 = std::atan2(to.Y - c.Y, to.X - c.X);
    const double ap = std::atan2(p.Y - c.Y, p.X - c.X);
    // Sense +1 runs with decreasing polar angle.
    const double sweep = std::fmod(sigma * (a0 - a1) + 4 * kPi, 2 * kPi);
    const double at = std::fmod(sigma * (a0 - ap) + 4 * kPi, 2 * kPi);
    if (at <= sweep) return std::fabs(std::hypot(p.X - c.X, p.Y - c.Y) - r);
    return std::min(std::hypot(p.X - from.X, p.Y - from.Y), std::hypot(p.X - to.X, p.Y - to.Y));
}

double DistToSegment(PointXY p, PointXY a, PointXY b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

double Construction::DistToPrev(PointXY p) const {
    if (prev_.Kind == kMoveLine) return DistToSegment(p, pBefore_, pPrev_);
    if (IsArc(prev_.Kind)) return DistToArc(p, pBefore_, pPrev_, prev_.Centre, prev_.Sigma);
    return std::hypot(p.X - pPrev_.X, p.Y - pPrev_.Y);
}

double Construction::DistToCur(PointXY p) const {
    if (cur_.Kind == kMoveLine) return DistToSegment(p, pPrev_, pEnd_);
    return DistToArc(p, pPrev_, pEnd_, cur_.Centre, cur_.Sigma);
}

bool Construction::BeyondMiter(PointXY q) const {
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return true;
    return std::min(DistToPrev(q), DistToCur(q)) > kMiterLimit * std::fabs(off_);
}

bool Construction::LineVanishes(int idx) const {
    if (cur_.Kind != kMoveLine || idx + 1 >= segs_.Size()) return false;
    const SegmentRec& next = segs_.At(idx + 1);
    if (next.Kind != kMoveLine || DistRounded(pEnd_, next.End()) == 0) return false;
    const double hn = LineHeading(pEnd_, next.End(), 1e-9);
    if (IsOutsideCorner(off_, cur_.EndHeading, hn, kMoveLine, kMoveLine)) return false;
    const PointXY dc = Dir(cur_.EndHeading);
    const PointXY dn = Dir(hn);
    const double turn = dc.X * dn.Y - dc.Y * dn.X;
    if (std::fabs(turn) < 1e-12) return false;
    // Where the next line's offset crosses the current one's, as a distance along the
    // current line from q_.
    const PointXY a = OffsetPoint(pEnd_, cur_.EndHeading, off_);
    const PointXY b = OffsetPoint(pEnd_, hn, off_);
    const double t = ((b.X - a.X) * dn.Y - (b.Y - a.Y) * dn.X) / turn;
    const PointXY cross{a.X + t * dc.X, a.Y + t * dc.Y};
    return (cross.X - q_.X) * dc.X + (cross.Y - q_.Y) * dc.Y < 0;
}

void Construction::Bevel(int idx) {
    if (k_ == 1) {
        OutsideFirst();
        return;
    }
    q_ = ePrev_;
    if (prev_.Kind == kMoveLine)
        LineTo(prevRec_);
    else
        PrevArcTo(prevRec_);
    q_ = sCur_;
    LineTo(idx);
}

void Construction::ArcTo(int sigma, double radius, PointXY centre, int rec) {
    const double r = ShiftedRadius(radius, sigma);
    const ArcGeom a = ArcAngles(prev_.QLast, q_, centre, r);
    const float sweep = a.EndAngle - a.StartAngle;
    const double s = std::sin(static_cast<double>(sweep));
    const int rho = s != 0 ? -sigma * Sgn(s) : Sgn(radius);
    w_.EmitMove(sigma == 1 ? kMoveArcClockwise : kMoveArcCounter, q_.X, q_.Y, centre.X, centre.Y,
                rho * r, segs_.At(rec).Text);
}

void Construction::JoinArc(int rec, bool onlyOverOneDegree) {
    const ArcGeom b = ArcAngles(q_, sCur_, pPrev_, off_);
    if (onlyOverOneDegree && !(std::fabs(b.StartAngle / kDegToRad - b.EndAngle / kDegToRad) > 1))
        return;
    const double end = b.EndAngle;
    q_ = PointXY{pPrev_.X + std::fabs(off_) * std::cos(end),
                 pPrev_.Y + std::fabs(off_) * std::sin(end)};
    w_.EmitMove(off_ > 0 ? kMoveArcCounter : kMoveArcClockwise, q_.X, q_.Y, pPrev_.X, pPrev_.Y,
                std::fabs(off_), segs_.At(rec).Text);
}

void Construction::Finish(int lastKind, int lastIdx) {
    q_ = closed_ ? pFinal_ : OffsetPoint(pPrev_, prev_.Heading, off_);
    if (lastKind == kMoveLine)
        LineTo(lastIdx);
    else if (IsArc(lastKind))
        ArcTo(cur_.Sigma, cur_.Radius, cur_.Centre, lastIdx);
    else
        w_.EmitMove(kMoveContourStart, q_.X, q_.Y, 0, 0, 0, segs_.At(0).Text);
}

} // namespace

void OffsetContour(SegmentList& segs, const LastMove& last, MoveWriter& writer, ContourCarry& carry,
                   const RadiusMessage& onMessage) {
    Construction(segs, writer, carry, onMessage).Run(last);
}

} // namespace kvn
