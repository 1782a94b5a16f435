#pragma once
// The G words the scanner and the compiler act on.
#include <cmath>

namespace kvn {

enum GCode : int {
    kGLine = 1,
    kGArcClockwise = 2, // also 12 and 37
    kGArcCounter = 3,   // also 13 and 38
    kGArcClockwise2 = 12,
    kGArcCounter2 = 13,
    kGArcClockwise3 = 37,
    kGArcCounter3 = 38,
    kGCompOff = 40,
    kGCompLeft = 41,
    kGCompRight = 42,
    kGMirrorNone = 54, // 54 to 57: mirror modes 0 to 3
    kGMirrorY = 55,
    kGMirrorX = 56,
    kGMirrorBoth = 57,
    kGHeaderInch = 70,
    kGHeaderMetric = 71,
    kGDrill = 81,
    kGGrooveX = 85,
    kGGrooveY = 86,
    kGRouterStart = 88,
    kGAbsolute = 90,
    kGIncremental = 91,
    kGSetVariables = 150,
    kGCondition = 151, // skips the lines up to G152 when its condition fails
    kGEndCondition = 152,
    kGRowBoreX = 183, // spindles of the drilling head in a row
    kGRowBoreY = 184,
    kGLineBoreX = 185, // one tool in a row
    kGLineBoreY = 186,
    kGLineBoreLine = 187,
};

// A G word's number as a code: the number when it is whole and from 0 to 999, else -1 (so
// that G1.5 or G1E300 name no code).
inline int GCodeOf(double g) {
    return g >= 0 && g < 1000 && g == std::floor(g) ? static_cast<int>(g) : -1;
}

} // namespace kvn
