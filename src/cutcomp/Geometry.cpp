#include "cutcomp/Geometry.h"

#include "util/Numbers.h"

#include <cmath>

namespace kvn {

namespace {

// Rounding through the number text costs a formatting and a parse; the compensation rounds
// several times per move. Away from a tie the text's result is plain arithmetic: the value
// reduced to 15 significant digits moves by less than 1e-9 for |v| < 1e6, and the product
// v * 1000 is off by less than 2e-7, so when the thousandths' fraction is farther than 1e-5
// from one half, round-half-away of v * 1000 picks the same integer N, and N / 1000 is the
// correctly rounded double that reading "N/1000" back gives. Everything else goes the slow way.
bool FastRound3(double v, double& out) {
    const double a = std::fabs(v);
    if (!(a < 1e6)) return false;
    const double s = a * 1000.0;
    const double whole = std::floor(s);
    const double frac = s - whole;
    if (std::fabs(frac - 0.5) < 1e-5) return false;
    const double n = frac > 0.5 ? whole + 1 : whole;
    if (n == 0) {
        out = 0; // the text of a value rounding to zero has no sign
        return true;
    }
    out = (v < 0 ? -n : n) / 1000.0;
    return true;
}

double RoundThroughText(double v, int minDecimals) {
    if (!std::isfinite(v)) return v;
    double r;
    if (FastRound3(v, r)) return r;
    return LeadNum(FormatNumber(v, 0, minDecimals, 3));
}

} // namespace

PointXY MakePoint(double x, double y) {
    return PointXY{x, y};
}

int SideOf(double v) {
    return v >= 0 ? 1 : -1;
}

int Sgn(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

double RoundCoord(double v) {
    return RoundThroughText(v, 0);
}

double RoundDist(double v) {
    return RoundThroughText(v, 3);
}

double DistRounded(PointXY a, PointXY b) {
    return RoundDist(std::hypot(b.X - a.X, b.Y - a.Y));
}

double ArcSinR(double v) {
    if (std::fabs(v) >= 1) return v * kPi / 2;
    return std::atan(v / std::sqrt(1 - v * v));
}

double ArcCosR(double v) {
    if (v >= 1) return 0;
    if (v <= -1) return kPi;
    // NaN lands here as well and stays NaN; callers never pass it (see ArcCentre).
    return kPi / 2 + std::atan(-v / std::sqrt(1 - v * v));
}

ArcGeom ArcAngles(PointXY a, PointXY b, PointXY c, double r) {
    ArcGeom g;
    g.Centre = c;
    if (r == 0) return g;
    const double ar = std::fabs(r);
    auto polar = [&](PointXY p) {
        const double ca = ArcCosR((p.X - c.X) / ar);
        return static_cast<float>(p.Y >= c.Y ? ca : 2 * kPi - ca);
    };
    g.StartAngle = polar(a);
    g.EndAngle = polar(b);
    return g;
}

ArcGeom ArcCentre(PointXY a, PointXY b, double r, int sigma, const RadiusMessage& onMessage) {
    const double d = DistRounded(a, b);
    double h = 0;
    if (d > 2 * std::fabs(r)) {
        if (onMessage) onMessage(kArcRadiusMessage);
    } else {
        h = std::sqrt(r * r - d * d / 4);
    }
    // Bearing of the chord, clockwise from +Y.
    double m = 0;
    if (d != 0) {
        // The bearing from the true length: a rounded one turns a chord near an axis by up to
        // a few milliradians and moves the centre off both ends.
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        const double cm = ArcCosR((b.Y - a.Y) / len);
        m = (b.X - a.X) / len >= 0 ? cm : 2 * kPi - cm;
    }
    const double w = m + Sgn(r) * sigma * kPi / 2;
    PointXY centre{(a.X + b.X) / 2 + h * std::sin(w), (a.Y + b.Y) / 2 + h * std::cos(w)};
    return ArcAngles(a, b, centre, r);
}

double AngleGap(double a, float b) {
    const double bd = b;
    double gap = std::fabs(a - bd);
    gap = std::fmin(gap, 360 - a + bd);
    return std::fmin(gap, 360 - bd + a);
}

bool IsOutsideCorner(double off, double th1, double th2, int k1, int k2) {
    const int kmax = k1 > k2 ? k1 : k2;
    const int s = Sgn(off * (kmax - 2.5));
    const double delta = th1 - th2;
    const double c = std::cos(delta);
    // Whole degrees, halves to even (the default rounding mode).
    const double deg = std::nearbyint(delta * 180 / kPi);
    const double t = RoundDist(Sgn(off) * std::sin(deg * kPi / 180));
    if (c < -0.99) return s < 0;
    return off == 0 || t < 0;
}

double LineHeading(PointXY a, PointXY b, double extraLength) {
    // The true length, not the rounded one: near an axis the cosine is steep, and a rounded
    // length turns the heading by up to a few milliradians, which shows at the offset.
    const double rounded = DistRounded(a, b);
    const double len = (rounded == 0 ? rounded : std::hypot(b.X - a.X, b.Y - a.Y)) + extraLength;
    const double u = (b.X - a.X) / len;
    const double v = (b.Y - a.Y) / len;
    const double psi = u < 0 ? ArcCosR(v) : 2 * kPi - ArcCosR(v);
    return psi + kPi / 2;
}

PointXY OffsetPoint(PointXY p, double heading, double off) {
    return PointXY{p.X + off * std::sin(heading), p.Y - off * std::cos(heading)};
}

} // namespace kvn
