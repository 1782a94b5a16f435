#include "toolpath/TravelCheck.h"

#include <cmath>
#include <iterator>
#include <map>

#include "util/Numbers.h"

namespace kvn {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

} // namespace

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
            out.push_back(
                {m.cx + m.radius * std::cos(a), m.cy + m.radius * std::sin(a),
                 m.from.z + (m.to.z - m.from.z) * (m.sweep != 0 ? d / std::fabs(m.sweep) : 1)});
    }
    return out;
}

void AttachSourceLines(Toolpath& path, const std::vector<int>& sourceLines) {
    for (ToolpathMove& m : path.moves)
        if (m.line >= 1 && static_cast<size_t>(m.line) <= sourceLines.size())
            m.sourceLine = sourceLines[static_cast<size_t>(m.line) - 1];
}

std::vector<TravelFinding> CheckTravel(const Toolpath& path, const LimitsRec& limits) {
    std::vector<TravelFinding> out;
    // (line, axis) -> index into out
    std::map<std::pair<int, int>, size_t> seen;
    // An axis the move leaves where it was has been reported on the line that took it there.
    auto check = [&](const ToolpathMove& m, const Point3& p, const Point3* before) {
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (before && v[a] == (a == 0 ? before->x : a == 1 ? before->y : before->z)) continue;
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
        const bool stroke = m.kind == MoveKind::DrillStroke || m.kind == MoveKind::HorizontalStroke;
        check(m, m.to, stroke ? nullptr : &m.from);
        if (m.kind == MoveKind::Arc)
            for (const Point3& p : ArcExtremes(m))
                check(m, p, nullptr);
        if (stroke) check(m, m.from, nullptr);
    }
    return out;
}

std::vector<TravelFinding> CheckPanel(const Toolpath& path, const MachineSetup& machine) {
    std::vector<TravelFinding> out;
    if (!path.hasPanel) return out;
    const double lo[2] = {path.panelX0, path.panelY0}, hi[2] = {path.panelX1, path.panelY1};
    std::map<std::pair<int, int>, size_t> seen; // (line, axis) -> index into out
    auto check = [&](const ToolpathMove& m, double x, double y, double tolerance, bool alongX,
                     bool alongY) {
        const double v[2] = {x, y};
        const bool wanted[2] = {alongX, alongY};
        for (int a = 0; a < 2; ++a) {
            if (!wanted[a]) continue;
            double edge = 0;
            if (v[a] > hi[a] + tolerance)
                edge = hi[a];
            else if (v[a] < lo[a] - tolerance)
                edge = lo[a];
            else
                continue;
            const auto key = std::make_pair(m.line, a);
            if (auto it = seen.find(key); it != seen.end()) {
                TravelFinding& f = out[it->second];
                if (std::fabs(v[a] - edge) > std::fabs(f.value - f.limit)) {
                    f.value = v[a];
                    f.limit = edge;
                    f.atX = x;
                    f.atY = y;
                }
                continue;
            }
            TravelFinding f;
            f.kind = FindingKind::Panel;
            f.line = m.line;
            f.sourceLine = m.sourceLine;
            f.axis = static_cast<char>('X' + a);
            f.value = v[a];
            f.limit = edge;
            f.atX = x;
            f.atY = y;
            if (m.line > 0 && static_cast<size_t>(m.line) < path.lines.size())
                f.text = path.lines[static_cast<size_t>(m.line)];
            seen.emplace(key, out.size());
            out.push_back(std::move(f));
        }
    };
    for (const auto& m : path.moves) {
        const ToolRec& tool = ToolOf(machine.tools, m.tool);
        switch (m.kind) {
        case MoveKind::DrillStroke:
            for (const Hole& h : m.holes)
                check(m, h.x, h.y, kPanelTolerance, true, true);
            break;
        case MoveKind::HorizontalStroke:
            // It enters the edge; only its place along the edge can miss the panel.
            for (const Hole& h : m.holes)
                check(m, h.x, h.y, kPanelTolerance, m.axis == 1, m.axis == 0);
            break;
        case MoveKind::SawCut:
            check(m, m.from.x + tool.XOffset, m.from.y + tool.YOffset, kPanelTolerance, true, true);
            check(m, m.to.x + tool.XOffset, m.to.y + tool.YOffset, kPanelTolerance, true, true);
            break;
        case MoveKind::Feed:
        case MoveKind::Arc: {
            // Vertical routers on the top face; edge routers work beside the panel by design.
            if (m.face != 5 || tool.ToolKind != kVerticalRouter) break;
            const double tolerance = kPanelTolerance + std::fabs(tool.Diameter) / 2;
            check(m, m.to.x + tool.XOffset, m.to.y + tool.YOffset, tolerance, true, true);
            if (m.kind == MoveKind::Arc)
                for (const Point3& p : ArcExtremes(m))
                    check(m, p.x + tool.XOffset, p.y + tool.YOffset, tolerance, true, true);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

std::vector<TravelFinding> CheckPlacement(const Toolpath& path, const MachineSetup& machine) {
    std::vector<TravelFinding> out = CheckTravel(path, machine.limits);
    std::vector<TravelFinding> panel = CheckPanel(path, machine);
    out.insert(out.end(), std::make_move_iterator(panel.begin()),
               std::make_move_iterator(panel.end()));
    return out;
}

std::string TravelFindingText(const std::string& programName, const TravelFinding& f) {
    // The program's own line when it is known; the compiled line goes with the compiled text.
    const bool source = f.sourceLine > 0;
    std::string text = "   WARNING: " + programName + " line" +
                       NumText(static_cast<double>(source ? f.sourceLine : f.line));
    if (f.kind == FindingKind::Panel)
        text += std::string(" lies off the panel in ") + f.axis + ": " + FormatCoord(f.value) +
                " is " + FormatCoord(std::fabs(f.value - f.limit)) + " beyond its edge " +
                FormatCoord(f.limit);
    else
        text += std::string(" leaves the travel of ") + f.axis + ": " + FormatCoord(f.value) +
                " beyond " + FormatCoord(f.limit);
    if (source)
        text += " (compiled line" + NumText(static_cast<double>(f.line)) +
                (f.text.empty() ? std::string() : ": " + f.text) + ")";
    else if (!f.text.empty())
        text += " (" + f.text + ")";
    return text;
}

std::string TravelQuestion(const std::string& programName,
                           const std::vector<TravelFinding>& findings) {
    std::string text = programName;
    bool travel = false, panel = false;
    for (const TravelFinding& f : findings)
        (f.kind == FindingKind::Panel ? panel : travel) = true;
    if (!findings.empty()) {
        const TravelFinding& f = findings.front();
        text += ", line" + NumText(static_cast<double>(f.sourceLine > 0 ? f.sourceLine : f.line));
        if (f.kind == FindingKind::Panel)
            text += std::string(" (") + f.axis + " " + FormatCoord(f.value) + " off the panel by " +
                    FormatCoord(std::fabs(f.value - f.limit)) + ")";
        else
            text += std::string(" (") + f.axis + " " + FormatCoord(f.value) + " beyond " +
                    FormatCoord(f.limit) + ")";
        if (findings.size() > 1)
            text += " and" + NumText(static_cast<double>(findings.size() - 1)) + " more";
        text += ",";
    }
    if (panel && travel) return text + " leaves the machine's travel or the panel. Run anyway?";
    if (panel) return text + " lies off the panel. Run anyway?";
    return text + " leaves the machine's travel. Run anyway?";
}

} // namespace kvn
