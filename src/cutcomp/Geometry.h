#pragma once
// The small plane geometry of the compensation: points, arcs about a known centre, headings
// and the rounding rules whose results reach the compiled program. Angles are radians,
// polar angles counter-clockwise from +X with Y upward. Arc kind 2 (sense +1) runs with
// decreasing polar angle, kind 3 (sense -1) with increasing polar angle.
#include <functional>
#include <string>

namespace kvn {

struct PointXY {
    double X = 0;
    double Y = 0;
    bool operator==(const PointXY&) const = default;
};

// An arc once its centre is fixed. The angles are kept in single precision on purpose: every
// later use reads them back from that precision, and the rounding shows in the output.
struct ArcGeom {
    float StartAngle = 0;
    float EndAngle = 0;
    PointXY Centre;
};

using RadiusMessage = std::function<void(const std::string&)>;

inline constexpr double kPi = 3.14159265358979323846; // 4 * atan(1)
// Quarter turn as the writer's blending test takes it.
inline constexpr double kHalfPiSingle = 1.5707965;
inline constexpr char kArcRadiusMessage[] =
    "Error: Distance between starting point and end point of arc\r\n"
    "is larger than 2 times the radius of the arc";

PointXY MakePoint(double x, double y);

// +1 for v >= 0 (zero counts as positive), else -1.
int SideOf(double v);
// -1, 0 or +1.
int Sgn(double v);

// Three-decimal roundings through the number text, as the compiled file sees them:
// "######.###" (coordinates) and "######.000" (distances). Both read back the same value.
double RoundCoord(double v);
double RoundDist(double v);

// Euclidean distance rounded to three decimals.
double DistRounded(PointXY a, PointXY b);

// Clamped inverse sine and cosine built on the arctangent.
double ArcSinR(double v);
double ArcCosR(double v);

// Polar angles of a and b about c, dividing by |r| rather than the true distance (a point
// slightly off the circle gets a clamped or shifted angle; callers rely on this). r = 0
// gives (0, 0). The result's centre is c.
ArcGeom ArcAngles(PointXY a, PointXY b, PointXY c, double r);

// Centre and angles of the arc from a to b of signed radius r (positive: the shorter arc)
// and sense sigma. A chord longer than 2|r| sends kArcRadiusMessage and goes on with the
// chord's midpoint as centre. A chord of rounded length 0 has no bearing; it is taken as 0
// (the pass never hands such an arc over, see CutterCompensator).
ArcGeom ArcCentre(PointXY a, PointXY b, double r, int sigma, const RadiusMessage& onMessage = {});

// Angle between two directions in degrees, for inputs less than 720 degrees apart.
double AngleGap(double a, float b);

// True when the offset paths of two moves meeting with headings th1 (end of the previous
// move) and th2 (start of the next) leave a gap rather than cross.
bool IsOutsideCorner(double off, double th1, double th2, int k1, int k2);

// Heading of the line from a to b, through the rounded length plus extraLength (the
// construction adds a tiny constant so that a zero-length line heads along +X).
double LineHeading(PointXY a, PointXY b, double extraLength = 0);

// The point off to the right (off > 0) or left (off < 0) of p for the given heading.
PointXY OffsetPoint(PointXY p, double heading, double off);

// Kinds of move as the pass collects them and the writer writes them. The values are those
// of the G words (1 line, 88 start) and take part in the corner arithmetic (IsOutsideCorner).
enum ContourMoveKind : int {
    kMoveStartLine = 0, // a start line written as it stands (no offset)
    kMoveLine = 1,
    kMoveArcClockwise = 2,  // written G3; sense +1
    kMoveArcCounter = 3,    // written G2; sense -1
    kMoveContourStart = 88, // the start record of a compensated contour
};

inline bool IsArc(int kind) {
    return kind == kMoveArcClockwise || kind == kMoveArcCounter;
}

// Sense of an arc kind: +1 for kind 2, -1 for kind 3.
inline int SenseOf(int kind) {
    return kind == kMoveArcClockwise ? 1 : -1;
}

} // namespace kvn
