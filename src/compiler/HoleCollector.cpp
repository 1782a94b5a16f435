/*
 * Turns one hole statement into hole records. It first builds a base record from the scanner's
 * position, the Z, P and R54 words, and the face kind. It then appends that record alone for G81,
 * or copies of it along a line bore, and tells the scanner that holes were seen.
 */
#include "compiler/HoleCollector.h"

#include <algorithm>
#include <cmath>

#include "language/GCodes.h"
#include "language/StatementScanner.h"
#include "language/Words.h"
#include "log/CompileStatusLog.h"
#include "machine/Faces.h"
#include "util/Numbers.h"

namespace kvn {

bool CollectHoles(StatementScanner& scanner, const std::string& line, int gWord, HoleList& holes) {
    CompileStatusLog& log = scanner.Log();
    HoleRec base;
    base.X = scanner.GetAwkValX();
    base.Y = scanner.GetAwkValY();
    base.Z = static_cast<float>(WordValue(line, 'Z'));
    base.Diameter = static_cast<float>(LeadNum(SecondPiece(line, kMarkR54)) * scanner.UnitFactor());
    const int p = RoundInt(WordValue(line, 'P'));
    // P is clamped to the 16-bit range. No face, or the top face, gives a top hole, which is blind
    // when Z is below the variable S.
    base.P = static_cast<std::int16_t>(std::clamp(p, -32768, 32767));
    if (p == kFaceNone || p == kTopFace) {
        base.P = kTopFace;
        base.Kind = base.Z < scanner.Vars()['S'] ? kHoleBlind : kHoleThrough;
    } else if (IsEdgeAtY(p)) {
        base.Kind = kHoleEdgeY;
    } else if (IsEdgeAtX(p)) {
        base.Kind = kHoleEdgeX;
    } else {
        base.Kind = kHoleOther;
    }

    if (gWord == kGDrill) {
        holes.push_back(base);
        scanner.SetHolesSeen();
        return true;
    }

    const float endI = static_cast<float>(WordValue(line, 'I'));
    const float endJ = static_cast<float>(WordValue(line, 'J'));
    const float pitch = static_cast<float>(WordValue(line, 'K'));
    // Zero, negative and NaN pitches are all refused here.
    if (!(pitch > 0)) {
        log.Write("Linebore Pitch was Zero");
        return false;
    }
    bool complete;
    if (gWord == kGLineBoreX || gWord == kGLineBoreY) {
        // From the smaller end to the larger, in single precision like the holes.
        const bool alongX = gWord == kGLineBoreX;
        const float from = alongX ? base.X : base.Y;
        const float to = alongX ? endI : endJ;
        // Running from the smaller end lets a bore be written in either direction. The 0.1 margin
        // keeps the far end when float accumulation lands just past it, e.g. 100 to 164 by 32
        // gives 100, 132 and 164.
        complete = ForEachLineBorePosition(std::min(from, to), std::max(from, to) + 0.1f, pitch,
                                           [&](float v) {
                                               HoleRec h = base;
                                               (alongX ? h.X : h.Y) = v;
                                               holes.push_back(h);
                                           });
    } else {
        const double dir = AngleOf(base.X, base.Y, endI, endJ);
        // Along a line, positions are computed in double and stored as floats.
        const double length = std::hypot(double(endI) - base.X, double(endJ) - base.Y) + 0.1;
        const double c = CosD(dir), s = SinD(dir);
        complete = ForEachLineBorePosition(0.0, length, static_cast<double>(pitch), [&](double d) {
            HoleRec h = base;
            h.X = static_cast<float>(base.X + d * c);
            h.Y = static_cast<float>(base.Y + d * s);
            holes.push_back(h);
        });
    }
    if (!complete) log.Write(LineBoreCutOffMessage());
    // This is set even after a cut-off, since the holes gathered so far stay in the list.
    scanner.SetHolesSeen();
    return true;
}

} // namespace kvn
