#include "toolpath/TravelCheck.h"

#include <cmath>
#include <map>

#include "util/Numbers.h"

namespace kvn {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The points of an arc farthest along X and Y that lie within its sweep.
std::vector<Point3> ArcExtremes(const ToolpathMove& m) {
    std::vector<Point3> out;
    const double a0 = std::atan2(m.from.y - m.cy, m.from.x - m.cx);
    for (int k = 0; k < 4; ++k) {
        const double a = k * kHalfPi;
        // Is angle a passed on the way from a0 by sweep?
        double d = (a - a0) * (m.sweep >= 0 ? 1 : -1);
        d = std::fmod(d, 4 * kHalfPi);
        if (d < 0) d += 4 * kHalfPi;
        if (d <= std::fabs(m.sweep))
            out.push_back({m.cx + m.radius * std::cos(a), m.cy + m.radius * std::sin(a),
                           m.from.z + (m.to.z - m.from.z) * (m.sweep != 0 ? d / std::fabs(m.sweep) : 1)});
    }
    return out;
}

} // namespace

std::vector<TravelFinding> CheckTravel(const Toolpath& path, const LimitsRec& limits) {
    std::vector<TravelFinding> out;
    // (line, axis) -> index into out
    std::map<std::pair<int, int>, size_t> seen;
    // An axis the move leaves where it was has been reported on the line that took it there.
    auto check = [&](const ToolpathMove& m, const Point3& p, const Point3* before) {
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (before && v[a] == (a == 0 ? before->x : a == 1 ? before->y : before->z))
                continue;
            const double lo = limits.NegLim[a], hi = limits.PosLim[a];
            if ((lo == 0 && hi == 0) || lo >= hi) continue;
            double beyond = 0, limit = 0;
            if (v[a] > hi + 1e-6) {
                beyond = v[a] - hi;
                limit = hi;
            } else if (v[a] < lo - 1e-6) {
                beyond = lo - v[a];
                limit = lo;
            } else {
                continue;
            }
            const auto key = std::make_pair(m.line, a);
            auto it = seen.find(key);
            if (it != seen.end()) {
                TravelFinding& f = out[it->second];
                if (std::fabs(f.value - f.limit) < beyond) {
                    f.value = v[a];
                    f.limit = limit;
                }
                continue;
            }
            TravelFinding f;
            f.line = m.line;
            f.sourceLine = m.sourceLine;
            f.axis = static_cast<char>('X' + a);
            f.value = v[a];
            f.limit = limit;
            if (m.line > 0 && static_cast<size_t>(m.line) < path.lines.size())
                f.text = path.lines[static_cast<size_t>(m.line)];
            seen.emplace(key, out.size());
            out.push_back(std::move(f));
        }
    };
    for (const auto& m : path.moves) {
        const bool stroke =
            m.kind == MoveKind::DrillStroke || m.kind == MoveKind::HorizontalStroke;
        check(m, m.to, stroke ? nullptr : &m.from);
        if (m.kind == MoveKind::Arc)
            for (const Point3& p : ArcExtremes(m))
                check(m, p, nullptr);
        if (stroke)
            check(m, m.from, nullptr);
    }
    return out;
}

std::string TravelFindingText(const std::string& programName, const TravelFinding& f) {
    std::string text = "   WARNING: " + programName + " line" + NumText(static_cast<double>(f.line));
    if (f.sourceLine > 0)
        text += " (program line" + NumText(static_cast<double>(f.sourceLine)) + ")";
    text += std::string(" leaves the travel of ") + f.axis + ": " + FormatCoord(f.value) +
            " beyond " + FormatCoord(f.limit);
    if (!f.text.empty())
        text += " (" + f.text + ")";
    return text;
}

} // namespace kvn
