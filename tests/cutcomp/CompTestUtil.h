#pragma once
// Shared helpers of the compensation tests: running a pass over a few statements and reading
// the written tool path back as geometry.
#include "cutcomp/CutterCompensator.h"
#include "cutcomp/Geometry.h"
#include "log/CompileStatusLog.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvn::test {

// Runs one program (the statements between the empty first element and "-END-").
inline std::vector<std::string> Compensate(CutterCompensator& comp,
                                           const std::vector<std::string>& lines,
                                           CompileStatusLog* log = nullptr,
                                           std::vector<std::string>* messages = nullptr) {
    std::vector<std::string> list{""};
    list.insert(list.end(), lines.begin(), lines.end());
    list.push_back("-END-");
    CompileStatusLog localLog;
    comp.CompensateProgram(list, log ? *log : localLog, [messages](const std::string& m) {
        if (messages) messages->push_back(m);
    });
    return list;
}

inline std::vector<std::string> Compensate(const std::vector<std::string>& lines) {
    CutterCompensator comp;
    return Compensate(comp, lines);
}

// The number after the first `letter` (strtod form), 0 when absent.
inline double NumberAfter(const std::string& s, char letter) {
    const size_t at = s.find(letter);
    return at == std::string::npos ? 0 : std::strtod(s.c_str() + at + 1, nullptr);
}

// One piece of a written tool path.
struct PathPiece {
    bool arc = false;
    bool clockwise = false; // written G3
    PointXY from, to, centre;
};

// Reads the written statements (start line, G1, G2, G3) back as pieces from the start line.
inline std::vector<PathPiece> ReadPath(const std::vector<std::string>& out, PointXY* start) {
    std::vector<PathPiece> path;
    PointXY cur;
    for (const std::string& s : out) {
        if (s.rfind("G88", 0) == 0) {
            cur = PointXY{NumberAfter(s, 'X'), NumberAfter(s, 'Y')};
            if (start) *start = cur;
            continue;
        }
        const bool line = s.rfind("G1 ", 0) == 0;
        const bool arc = s.rfind("G2 ", 0) == 0 || s.rfind("G3 ", 0) == 0;
        if (!line && !arc) continue;
        PathPiece p;
        p.arc = arc;
        p.clockwise = s[1] == '3';
        p.from = cur;
        p.to = PointXY{NumberAfter(s, 'X'), NumberAfter(s, 'Y')};
        if (arc) p.centre = PointXY{cur.X + NumberAfter(s, 'I'), cur.Y + NumberAfter(s, 'J')};
        path.push_back(p);
        cur = p.to;
    }
    return path;
}

// Points along a path, no farther apart than `step`.
inline std::vector<PointXY> SamplePath(const std::vector<PathPiece>& path, double step) {
    std::vector<PointXY> pts;
    for (const PathPiece& p : path) {
        if (!p.arc) {
            const double len = std::hypot(p.to.X - p.from.X, p.to.Y - p.from.Y);
            const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
            for (int i = 0; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                pts.push_back(
                    {p.from.X + t * (p.to.X - p.from.X), p.from.Y + t * (p.to.Y - p.from.Y)});
            }
            continue;
        }
        const double r0 = std::hypot(p.from.X - p.centre.X, p.from.Y - p.centre.Y);
        const double r1 = std::hypot(p.to.X - p.centre.X, p.to.Y - p.centre.Y);
        const double a0 = std::atan2(p.from.Y - p.centre.Y, p.from.X - p.centre.X);
        const double a1 = std::atan2(p.to.Y - p.centre.Y, p.to.X - p.centre.X);
        double sweep = p.clockwise ? a0 - a1 : a1 - a0; // positive amount to turn
        sweep = std::fmod(sweep + 4 * kPi, 2 * kPi);
        if (sweep > 2 * kPi - 1e-3) sweep -= 2 * kPi; // a hair backwards, not a full turn
        const double dir = p.clockwise ? -1 : 1;
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * r0 / step)));
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            const double a = a0 + dir * sweep * t;
            const double r = r0 + t * (r1 - r0);
            pts.push_back({p.centre.X + r * std::cos(a), p.centre.Y + r * std::sin(a)});
        }
    }
    return pts;
}

} // namespace kvn::test
