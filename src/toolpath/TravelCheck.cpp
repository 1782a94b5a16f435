/*
 * Checks a toolpath's moves against the machine's axis limits and against the panel's outline on
 * its field. PlacementCheck hands each move with its compiled text to an optional Travel and an
 * optional Panel checker; each keeps at most one finding per compiled line and axis, the one
 * farthest beyond, in the order first seen, and Findings lists travel findings before panel ones.
 * Arcs are also tested where they pass the circle's axis directions, found by ArcExtremes. The
 * rest turns findings into a warning line or a run-anyway question and derives a panel outline
 * from a program's header.
 */
#include "toolpath/TravelCheck.h"

#include <cmath>
#include <iterator>
#include <map>
#include <memory>

#include "util/Numbers.h"

namespace kvn {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

} // namespace

// The points where an arc passes the angles 0, π/2, π and 3π/2, with Z interpolated along the
// sweep. Example: centre (0,0), radius 10, start (10,0), sweep +π: angles 0, π/2 and π qualify,
// giving (10,0), (0,10) and (-10,0), the middle one at half way between from.z and to.z.
std::vector<Point3> ArcExtremes(const ToolpathMove& m) {
    std::vector<Point3> out;
    const double a0 = std::atan2(m.from.y - m.cy, m.from.x - m.cx);
    for (int k = 0; k < 4; ++k) {
        const double a = k * kHalfPi;
        // Is angle a passed on the way from a0 by sweep?
        double d = (a - a0) * (m.sweep >= 0 ? 1 : -1);
        d = std::fmod(d, 4 * kHalfPi);
        if (d < 0) d += 4 * kHalfPi;
        // d of 0 counts, so a start lying on an axis direction is returned as well; a zero sweep
        // takes the end's Z.
        if (d <= std::fabs(m.sweep))
            out.push_back(
                {m.cx + m.radius * std::cos(a), m.cy + m.radius * std::sin(a),
                 m.from.z + (m.to.z - m.from.z) * (m.sweep != 0 ? d / std::fabs(m.sweep) : 1)});
    }
    return out;
}

void AttachSourceLines(Toolpath& path, const std::vector<int>& sourceLines) {
    // Entry line - 1 of the map; moves whose line lies outside it keep their sourceLine.
    for (ToolpathMove& m : path.moves)
        if (m.line >= 1 && static_cast<size_t>(m.line) <= sourceLines.size())
            m.sourceLine = sourceLines[static_cast<size_t>(m.line) - 1];
}

namespace {

// One finding per line and axis, the farthest one kept.
class FindingList {
  public:
    // Records the value beyond the limit on the move's line and axis; `better` says whether a
    // new one replaces the one already there.
    template <typename Better>
    void Offer(const ToolpathMove& m, std::string_view text, int axis, TravelFinding f,
               Better better) {
        // One slot per compiled line and axis.
        const auto key = std::make_pair(m.line, axis);
        if (auto it = seen_.find(key); it != seen_.end()) {
            TravelFinding& old = out_[it->second];
            // A later finding only replaces the value, the limit and the position; line, source
            // line, axis and text stay those of the first.
            if (better(old)) {
                old.value = f.value;
                old.limit = f.limit;
                old.atX = f.atX;
                old.atY = f.atY;
            }
            return;
        }
        f.line = m.line;
        f.sourceLine = m.sourceLine;
        f.axis = static_cast<char>('X' + axis);
        f.text = std::string(text);
        seen_.emplace(key, out_.size());
        out_.push_back(std::move(f));
    }
    // Called on an rvalue: the list is moved out and left behind empty.
    std::vector<TravelFinding> Take() && { return std::move(out_); }

  private:
    std::vector<TravelFinding> out_;
    std::map<std::pair<int, int>, size_t> seen_; // (line, axis) -> index into out_
};

} // namespace

class PlacementCheck::Travel {
  public:
    explicit Travel(const LimitsRec& limits) : limits_(limits) {}

    void Add(const ToolpathMove& m, std::string_view text) {
        // For a stroke `from` is the top and `to` the bottom, so both are checked on every axis;
        // other moves check `to` only on axes they change.
        const bool stroke = m.kind == MoveKind::DrillStroke || m.kind == MoveKind::HorizontalStroke;
        Check(m, text, m.to, stroke ? nullptr : &m.from);
        if (m.kind == MoveKind::Arc)
            for (const Point3& p : ArcExtremes(m))
                Check(m, text, p, nullptr);
        if (stroke) Check(m, text, m.from, nullptr);
    }
    FindingList found;

  private:
    // An axis the move leaves where it was has been reported on the line that took it there.
    void Check(const ToolpathMove& m, std::string_view text, const Point3& p,
               const Point3* before) {
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            // An axis left where it was has been checked on the line that moved it there.
            if (before && v[a] == (a == 0 ? before->x : a == 1 ? before->y : before->z)) continue;
            const double lo = limits_.NegLim[a], hi = limits_.PosLim[a];
            // An axis whose limits are both 0, or whose negative limit is not below its positive
            // one, is not checked.
            if ((lo == 0 && hi == 0) || lo >= hi) continue;
            double beyond = 0, limit = 0;
            // Example: positive limit 2500, value 2500.5: 0.5 beyond, limit 2500; values within
            // 1e-6 of a limit pass.
            if (v[a] > hi + 1e-6) {
                beyond = v[a] - hi;
                limit = hi;
            } else if (v[a] < lo - 1e-6) {
                beyond = lo - v[a];
                limit = lo;
            } else {
                continue;
            }
            TravelFinding f;
            f.value = v[a];
            f.limit = limit;
            // A finding farther beyond than the one kept replaces it.
            found.Offer(m, text, a, std::move(f), [beyond](const TravelFinding& old) {
                return std::fabs(old.value - old.limit) < beyond;
            });
        }
    }
    // A copy of the limits, so the checker does not depend on the caller's record.
    LimitsRec limits_;
};

class PlacementCheck::Panel {
  public:
    Panel(const MachineSetup& machine, const PanelRect& r)
        : machine_(machine), lo_{r.x0, r.y0}, hi_{r.x1, r.y1} {}

    void Add(const ToolpathMove& m, std::string_view text) {
        // The selected tool's offsets and kind serve the saw and router cases; hole positions
        // already carry their own offsets.
        const ToolRec& tool = ToolOf(machine_.tools, m.tool);
        switch (m.kind) {
        case MoveKind::DrillStroke:
            for (const Hole& h : m.holes)
                Check(m, text, h.x, h.y, kPanelTolerance, true, true);
            break;
        case MoveKind::HorizontalStroke:
            // It enters the edge; only its place along the edge can miss the panel.
            for (const Hole& h : m.holes)
                Check(m, text, h.x, h.y, kPanelTolerance, m.axis == 1, m.axis == 0);
            break;
        case MoveKind::SawCut:
            // Both ends of the cut, shifted by the selected tool's offsets.
            Check(m, text, m.from.x + tool.XOffset, m.from.y + tool.YOffset, kPanelTolerance, true,
                  true);
            Check(m, text, m.to.x + tool.XOffset, m.to.y + tool.YOffset, kPanelTolerance, true,
                  true);
            break;
        case MoveKind::Feed:
        case MoveKind::Arc: {
            // Vertical routers on the top face; edge routers work beside the panel by design.
            if (m.face != 5 || tool.ToolKind != kVerticalRouter) break;
            // The router's centre may lie up to half its diameter beyond the edge: a 12 mm router
            // widens the tolerance by 6.
            const double tolerance = kPanelTolerance + std::fabs(tool.Diameter) / 2;
            Check(m, text, m.to.x + tool.XOffset, m.to.y + tool.YOffset, tolerance, true, true);
            if (m.kind == MoveKind::Arc)
                for (const Point3& p : ArcExtremes(m))
                    Check(m, text, p.x + tool.XOffset, p.y + tool.YOffset, tolerance, true, true);
            break;
        }
        default:
            break;
        }
    }
    FindingList found;

  private:
    void Check(const ToolpathMove& m, std::string_view text, double x, double y, double tolerance,
               bool alongX, bool alongY) {
        const double v[2] = {x, y};
        const bool wanted[2] = {alongX, alongY};
        for (int a = 0; a < 2; ++a) {
            if (!wanted[a]) continue;
            double edge = 0;
            // The edge crossed on this axis becomes the limit; the whole X, Y point is kept for
            // the message.
            if (v[a] > hi_[a] + tolerance)
                edge = hi_[a];
            else if (v[a] < lo_[a] - tolerance)
                edge = lo_[a];
            else
                continue;
            TravelFinding f;
            f.kind = FindingKind::Panel;
            f.value = v[a];
            f.limit = edge;
            f.atX = x;
            f.atY = y;
            // The distance beyond that edge decides which finding for the line and axis is kept.
            const double beyond = std::fabs(v[a] - edge);
            found.Offer(m, text, a, std::move(f), [beyond](const TravelFinding& old) {
                return beyond > std::fabs(old.value - old.limit);
            });
        }
    }
    const MachineSetup& machine_;
    double lo_[2], hi_[2];
};

// Each checker exists only when asked for. The panel checker keeps a reference to machine, which
// must outlive this object.
PlacementCheck::PlacementCheck(const MachineSetup& machine, std::optional<PanelRect> panel,
                               bool travel)
    : travel_(travel ? std::make_unique<Travel>(machine.limits) : nullptr),
      panel_(panel ? std::make_unique<Panel>(machine, *panel) : nullptr) {}

PlacementCheck::PlacementCheck(PlacementCheck&&) noexcept = default;
PlacementCheck::~PlacementCheck() = default;

// A move goes to the travel checker first, then to the panel checker.
void PlacementCheck::Add(const ToolpathMove& m, std::string_view text) {
    if (travel_) travel_->Add(m, text);
    if (panel_) panel_->Add(m, text);
}

// Moves the findings out; travel ones come first, panel ones after.
std::vector<TravelFinding> PlacementCheck::Findings() && {
    std::vector<TravelFinding> out;
    if (travel_) out = std::move(travel_->found).Take();
    if (panel_) {
        std::vector<TravelFinding> panel = std::move(panel_->found).Take();
        out.insert(out.end(), std::make_move_iterator(panel.begin()),
                   std::make_move_iterator(panel.end()));
    }
    return out;
}

std::optional<PanelRect> PanelOf(const Toolpath& path) {
    if (!path.hasPanel) return std::nullopt;
    // Corners as PlacePanel stored them, already ordered low to high.
    return PanelRect{path.panelX0, path.panelY0, path.panelX1, path.panelY1};
}

namespace {

// The check is taken by value and consumed here.
std::vector<TravelFinding> Check(const Toolpath& path, PlacementCheck check) {
    for (const auto& m : path.moves) {
        std::string_view text;
        if (m.line > 0 && static_cast<size_t>(m.line) < path.lines.size())
            text = path.lines[static_cast<size_t>(m.line)];
        check.Add(m, text);
    }
    return std::move(check).Findings();
}

} // namespace

std::vector<TravelFinding> CheckTravel(const Toolpath& path, const LimitsRec& limits) {
    // A setup holding only the limits is enough: no panel checker runs, so no tool data is read.
    MachineSetup machine;
    machine.limits = limits;
    return Check(path, PlacementCheck(machine, std::nullopt));
}

std::vector<TravelFinding> CheckPanel(const Toolpath& path, const MachineSetup& machine) {
    // Without a panel there is nothing to check, so no findings.
    if (!path.hasPanel) return {};
    return Check(path, PlacementCheck(machine, PanelOf(path), false));
}

std::vector<TravelFinding> CheckPlacement(const Toolpath& path, const MachineSetup& machine) {
    // The panel check runs only when the path has a panel; PanelOf gives nullopt otherwise.
    return Check(path, PlacementCheck(machine, PanelOf(path)));
}

std::string TravelFindingText(const std::string& programName, const TravelFinding& f) {
    // The program's own line when it is known; the compiled line goes with the compiled text.
    const bool source = f.sourceLine > 0;
    std::string text = "   WARNING: " + programName + " line" +
                       NumText(static_cast<double>(source ? f.sourceLine : f.line));
    // Panel findings give the distance beyond the edge as well as the edge; travel findings give
    // only the limit.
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
    // Notes which kinds occur, to choose the question's closing words.
    for (const TravelFinding& f : findings)
        (f.kind == FindingKind::Panel ? panel : travel) = true;
    if (!findings.empty()) {
        // Only the first finding is spelled out; the others are counted.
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
    // An empty list still gets the travel wording.
    return text + " leaves the machine's travel. Run anyway?";
}

std::optional<PanelRect> PanelFor(const MachineSetup& machine, const std::string& program,
                                  int field) {
    // An otherwise empty toolpath only carries the field into PlacePanel; the result is nullopt
    // when the header cannot be read or the field is not valid.
    Toolpath placed;
    placed.field = field;
    PlacePanel(machine, program, placed);
    return PanelOf(placed);
}

} // namespace kvn
