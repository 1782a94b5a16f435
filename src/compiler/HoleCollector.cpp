#include "compiler/HoleCollector.h"

#include <algorithm>
#include <cmath>

#include "language/StatementScanner.h"
#include "language/Words.h"
#include "log/CompileStatusLog.h"
#include "util/Numbers.h"

namespace kvn {

namespace {

void LineBoreCutOff(CompileStatusLog& log) {
    log.CmpMsg("   WARNING: Linebore stopped after " + std::to_string(kMaxLineBorePositions) +
               " positions.");
}

} // namespace

bool CollectHoles(StatementScanner& scanner, const std::string& line, int gWord, HoleList& holes) {
    CompileStatusLog& log = scanner.Log();
    HoleRec base;
    base.X = scanner.GetAwkValX();
    base.Y = scanner.GetAwkValY();
    base.Z = static_cast<float>(WordValue(line, 'Z'));
    base.Diameter = static_cast<float>(LeadNum(SecondPiece(line, kMarkR54)) * scanner.UnitFactor());
    const int p = RoundInt(WordValue(line, 'P'));
    base.P = static_cast<std::int16_t>(std::clamp(p, -32768, 32767));
    if (p == 0 || p == 5) {
        base.P = 5;
        base.Kind = base.Z < scanner.Vars()['S'] ? 1 : 2;
    } else if (p == 1 || p == 2) {
        base.Kind = 3;
    } else if (p == 3 || p == 4) {
        base.Kind = 4;
    } else {
        base.Kind = 0;
    }

    if (gWord == 81) {
        holes.push_back(base);
        scanner.SetHolesSeen();
        return true;
    }

    const float endI = static_cast<float>(WordValue(line, 'I'));
    const float endJ = static_cast<float>(WordValue(line, 'J'));
    const float pitch = static_cast<float>(WordValue(line, 'K'));
    if (!(pitch > 0)) {
        log.CmpMsg("Linebore Pitch was Zero");
        return false;
    }
    int count = 0;
    if (gWord == 185 || gWord == 186) {
        const float from = gWord == 185 ? base.X : base.Y;
        const float to = gWord == 185 ? endI : endJ;
        const float lo = std::min(from, to);
        const float hi = std::max(from, to);
        for (float v = lo; v <= hi + 0.1f; v += pitch) {
            if (++count > kMaxLineBorePositions) {
                LineBoreCutOff(log);
                break;
            }
            HoleRec h = base;
            (gWord == 185 ? h.X : h.Y) = v;
            holes.push_back(h);
        }
    } else {
        const double dir = AngleOf(base.X, base.Y, endI, endJ);
        const double length = std::hypot(double(endI) - base.X, double(endJ) - base.Y) + 0.1;
        const double c = CosD(dir), s = SinD(dir);
        for (double d = 0; d <= length; d += pitch) {
            if (++count > kMaxLineBorePositions) {
                LineBoreCutOff(log);
                break;
            }
            HoleRec h = base;
            h.X = static_cast<float>(base.X + d * c);
            h.Y = static_cast<float>(base.Y + d * s);
            holes.push_back(h);
        }
    }
    scanner.SetHolesSeen();
    return true;
}

} // namespace kvn
