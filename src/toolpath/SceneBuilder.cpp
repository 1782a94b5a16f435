/*
 * Builds the preview scene of a compiled program. Builder turns moves into holes, edge strokes and
 * joined runs of points placed at the tool's axis. SceneMaker runs a Builder for the tool paths
 * together with the cycle-time sum and the placement check in one pass over the moves. When
 * compensation is on, the program is compiled again without it, and those contours are added
 * first, marked as programmed, with their line numbers zeroed. The tool-path Builder must be
 * finished before the SceneMaker, because its last run goes into the scene the maker hands out.
 */
#include "toolpath/SceneBuilder.h"

#include <algorithm>
#include <cmath>

#include "compiler/CompilerSession.h"
#include "log/CompileStatusLog.h"
#include "machine/Fields.h"
#include "toolpath/CycleTime.h"
#include "toolpath/ScenePlacement.h"
#include "toolpath/TravelCheck.h"
#include "util/Paths.h"

namespace kvn {

namespace {

// Turns the moves of the head's reference point into what the tools do on the table: every
// point is drawn where the selected tool's axis is, so cuts lie where they are cut.
class Builder {
  public:
    Builder(const MachineSetup& m, PreviewScene& s, bool programmedOnly)
        : m_(m), s_(s), programmedOnly_(programmedOnly), firstPath_(s.paths.size()) {}

    void Add(const ToolpathMove& mv) {
        const bool programmedOnly = programmedOnly_;
        switch (mv.kind) {
        // In programmed mode rapids are never drawn. Before the first cut a rapid only ends the
        // current run.
        case MoveKind::Rapid:
            // Where the head stands before the first move is not in the file.
            if (!programmedOnly && started_)
                Piece(PathKind::Rapid, mv, {At(mv.to, mv.tool)});
            else
                Flush();
            break;
        case MoveKind::Feed:
            // Each cutting move sets started_, so that later rapids are drawn as travel between
            // cuts.
            started_ = true;
            Piece(PathKind::Route, mv, {At(mv.to, mv.tool)});
            break;
        case MoveKind::Arc:
            started_ = true;
            Piece(PathKind::Route, mv, ArcPoints(mv));
            break;
        case MoveKind::SawCut:
            started_ = true;
            // Each saw cut forms a path of its own, ended before and after; the programmed pass
            // draws none.
            Flush();
            if (!programmedOnly) {
                Piece(PathKind::Saw, mv, {At(mv.to, mv.tool)});
                Flush();
            }
            break;
        case MoveKind::DrillStroke:
            started_ = true;
            Flush();
            if (!programmedOnly)
                for (const auto& h : mv.holes) {
                    s_.holes.push_back({{h.x, h.y}, h.diameter, h.spindle, mv.line, mv.sourceLine});
                    Use(h.spindle);
                }
            break;
        case MoveKind::HorizontalStroke:
            started_ = true;
            Flush();
            if (!programmedOnly) EdgeStrokes(mv);
            break;
        case MoveKind::ToolChange:
            // Ending the run keeps any path from crossing a tool change; started_ is left as it
            // is.
            Flush();
            break;
        }
    }

    void Finish() {
        Flush();
        for (size_t i = firstPath_; i < s_.paths.size(); ++i) {
            ScenePath& p = s_.paths[i];
            // In programmed mode every path is marked programmed, which HitTest skips.
            p.programmed = p.programmed || programmedOnly_;
            // Lines of another compilation mean nothing here: the contour is named by the
            // tool path drawn over it.
            if (programmedOnly_) {
                // The count stays equal to the point count, with every entry 0.
                p.lines.assign(p.lines.size(), 0);
                p.sourceLines.clear();
            }
        }
        s_.holes.shrink_to_fit();
        s_.edges.shrink_to_fit();
        s_.paths.shrink_to_fit();
    }

  private:
    ScenePoint At(const Point3& p, int tool) const {
        // The tool's X and Y offsets are added to the reference point; Z is dropped.
        const ToolRec& t = ToolOf(m_.tools, tool);
        return {p.x + t.XOffset, p.y + t.YOffset};
    }

    // The pieces are at least 2 and at most 144: a sweep of π/2 gives 18 and a full circle 72, and
    // sweeps beyond two turns get coarser pieces.
    std::vector<ScenePoint> ArcPoints(const ToolpathMove& mv) const {
        // Pieces of at most 5 degrees: smooth at any zoom the operator will use.
        const int n =
            std::clamp(static_cast<int>(std::ceil(std::abs(mv.sweep) / (3.141593 / 36))), 2, 144);
        const double a0 = std::atan2(mv.from.y - mv.cy, mv.from.x - mv.cx);
        std::vector<ScenePoint> pts;
        // Only the n-1 inner points are made here; the start is already the run's current point.
        for (int i = 1; i < n; ++i) {
            const double a = a0 + mv.sweep * i / n;
            pts.push_back(
                At({mv.cx + mv.radius * std::cos(a), mv.cy + mv.radius * std::sin(a), 0}, mv.tool));
        }
        pts.push_back(At(mv.to, mv.tool)); // exactly where the line ends
        return pts;
    }

    // An edge router's head stands off the panel by the tool's reach: its cut is drawn on the
    // edge it works (a mirrored field has the panel's X = 0 edge on its right).
    ScenePoint OnEdge(ScenePoint p, int face) const {
        const SceneRect& r = s_.panel;
        // Without a panel the point is left where it is.
        if (r.Empty()) return p;
        // Face 1 is the top edge and face 2 the bottom; faces 3 and 4 are the left and right
        // edges, swapped on a mirrored field. Any other face leaves the point unchanged.
        switch (face) {
        case 1:
            p.y = r.top;
            break;
        case 2:
            p.y = r.bottom;
            break;
        case 3:
            p.x = s_.mirrored ? r.right : r.left;
            break;
        case 4:
            p.x = s_.mirrored ? r.left : r.right;
            break;
        default:
            break;
        }
        return p;
    }

    void Piece(PathKind kind, const ToolpathMove& mv, std::vector<ScenePoint> pts) {
        ScenePoint from = At(mv.from, mv.tool);
        // Only routing on faces 1 to 4 is moved onto the edge.
        if (kind == PathKind::Route && mv.face >= 1 && mv.face <= 4) {
            from = OnEdge(from, mv.face);
            for (auto& pt : pts)
                pt = OnEdge(pt, mv.face);
        }
        if (pts.size() == 1 && pts[0].x == from.x && pts[0].y == from.y)
            return; // up or down only: nothing to see from above
        // A move joins the run only with exactly equal coordinates, the same kind and the same
        // tool; otherwise a new run starts.
        const bool joins = run_.has_value() && run_->kind == kind && run_->tool == mv.tool &&
                           run_->points.back().x == from.x && run_->points.back().y == from.y;
        if (!joins) {
            Flush();
            ScenePath p;
            p.kind = kind;
            p.tool = mv.tool;
            p.points = {from};
            // lines[0] takes the first move's line, matching points[0].
            p.lines = {mv.line};
            p.sourceLines = {mv.sourceLine};
            if (kind != PathKind::Rapid) {
                // Rapids keep width 0 and register no tool.
                p.width = ToolOf(m_.tools, mv.tool).Diameter;
                Use(mv.tool);
            }
            run_ = std::move(p);
        }
        for (const auto& pt : pts) {
            run_->points.push_back(pt);
            run_->lines.push_back(mv.line);
            run_->sourceLines.push_back(mv.sourceLine);
        }
    }

    void Flush() {
        // A run with a single point has nothing to draw and is dropped.
        if (run_ && run_->points.size() > 1) {
            // A large program holds millions of points: no room kept for more.
            run_->points.shrink_to_fit();
            run_->lines.shrink_to_fit();
            // When every entry is 0 the source lines are cleared, and HitTest then reads 0 for
            // each piece.
            if (std::all_of(run_->sourceLines.begin(), run_->sourceLines.end(),
                            [](int l) { return l == 0; }))
                run_->sourceLines.clear();
            run_->sourceLines.shrink_to_fit();
            s_.paths.push_back(std::move(*run_));
        }
        run_.reset();
    }

    // A stroke along X or Y enters the panel's edge that faces it; drawn from that edge in,
    // at the spindle's place along the edge.
    void EdgeStrokes(const ToolpathMove& mv) {
        const SceneRect& p = s_.panel;
        for (const auto& h : mv.holes) {
            SceneEdgeStroke e;
            e.depth = mv.depth;
            e.diameter = h.diameter;
            e.tool = h.spindle;
            e.line = mv.line;
            e.sourceLine = mv.sourceLine;
            e.at = {h.x, h.y};
            if (mv.axis == 0) {
                // direction serves as the sign of a unit vector: +1 enters from the left edge (X)
                // or the top (Y), any other value from the right or the bottom.
                e.into = {static_cast<double>(mv.direction), 0};
                // Without a panel the stroke starts at the spindle's own position.
                if (!p.Empty()) e.at.x = mv.direction > 0 ? p.left : p.right;
            } else {
                e.into = {0, static_cast<double>(mv.direction)};
                if (!p.Empty()) e.at.y = mv.direction > 0 ? p.top : p.bottom;
            }
            s_.edges.push_back(e);
            Use(h.spindle);
        }
    }

    void Use(int tool) {
        // Each tool is recorded once; numbers of 0 and below are skipped.
        if (tool <= 0 || s_.tools.count(tool)) return;
        const ToolRec& t = ToolOf(m_.tools, tool);
        s_.tools[tool] = {ToolKindName(t.ToolKind), t.Diameter, t.XOffset, t.YOffset};
    }

    const MachineSetup& m_;
    PreviewScene& s_;
    const bool programmedOnly_;
    const size_t firstPath_;
    std::optional<ScenePath> run_;
    bool started_ = false; // the first stroke or cut was reached
};

} // namespace

const char* ToolKindName(int kind) {
    switch (kind) {
    case kBlindDrill:
        return "Drill";
    case kThroughDrill:
        return "Through drill";
    case kHorizontalDrillY:
        return "Edge drill Y";
    case kHorizontalDrillX:
        return "Edge drill X";
    case kGrooveSaw:
        return "Groove saw";
    case kVerticalRouter:
        return "Router";
    case kHorizontalRouterY:
        return "Edge router Y";
    case kHorizontalRouterX:
        return "Edge router X";
    default:
        // Unknown kinds give "", which DescribeHit leaves out.
        return "";
    }
}

namespace {

// The scene of one compiled program built as its moves come: the picture, the estimate and
// the checks in one pass.
class SceneMaker {
  public:
    SceneMaker(const MachineSetup& machine, const std::string& program, int field,
               std::optional<PanelRect> panel, size_t lines)
        : machine_(machine), check_(machine, panel), sum_(lines, ReadMotionSettings(machine)) {
        scene_.program = HostNameOf(program);
        scene_.field = field;
        // fieldCode and mirrored are set only for a valid field; otherwise they stay empty and
        // false.
        if (ValidField(field)) {
            scene_.fieldCode = FieldInfoOf(field).code;
            scene_.mirrored = FieldInfoOf(field).mirrored;
        }
        scene_.table = TableRect(machine.limits);
        if (panel) scene_.panel = {panel->x0, panel->y0, panel->x1, panel->y1};
    }
    // Contours as programmed go first, under the tool paths.
    template <typename ForEach> void Programmed(ForEach forEach) {
        // Programmed is called before Tools, so these contours come earlier in paths and lie under
        // the tool paths.
        Builder b(machine_, scene_, true);
        forEach([&b](const ToolpathMove& mv) { b.Add(mv); });
        b.Finish();
    }
    // The builder refers to scene_ and machine_, so it must be finished before Finish and must not
    // outlive the maker.
    Builder Tools() { return Builder(machine_, scene_, false); }
    void Review(const ToolpathMove& mv, std::string_view text) {
        sum_.Add(mv);
        check_.Add(mv, text);
    }
    PreviewScene Finish() && {
        // The cycle-time note always comes first, then the travel findings, then the off-panel
        // findings.
        scene_.notes.push_back(CycleTimeText(std::move(sum_).Estimate().total));
        std::vector<TravelFinding> findings = std::move(check_).Findings();
        std::vector<TravelFinding> travel, panel;
        for (auto& f : findings)
            (f.kind == FindingKind::Travel ? travel : panel).push_back(std::move(f));
        // Findings named by the program's line where it is known.
        auto note = [this](const char* title, const std::vector<TravelFinding>& found) {
            if (found.empty()) return;
            std::string text = title;
            // At most three findings are named: five findings give three, then " and 2 more".
            for (size_t i = 0; i < found.size() && i < 3; ++i) {
                const TravelFinding& f = found[i];
                text += std::string(i ? "," : "") +
                        (f.sourceLine > 0 ? " program line " + std::to_string(f.sourceLine)
                                          : " line " + std::to_string(f.line)) +
                        " " + f.axis;
            }
            if (found.size() > 3) text += " and " + std::to_string(found.size() - 3) + " more";
            scene_.notes.push_back(text);
        };
        note("Leaves the travel:", travel);
        note("Off the panel:", panel);
        for (const TravelFinding& f : panel)
            scene_.offPanel.push_back({f.atX, f.atY});
        return std::move(scene_);
    }
    PreviewScene& Scene() { return scene_; }

  private:
    const MachineSetup& machine_;
    PreviewScene scene_;
    PlacementCheck check_;
    CycleTimeSum sum_;
};

} // namespace

PreviewScene BuildScene(const MachineSetup& machine, const std::string& program,
                        const Toolpath& path, const Toolpath* programmed) {
    SceneMaker maker(machine, program, path.field, PanelOf(path), path.lines.size());
    // path.lines is taken as given, so its entry 0 stays the placeholder.
    maker.Scene().compiledLines = CompiledLineBlock(path.lines);
    if (programmed)
        maker.Programmed([programmed](const auto& add) {
            for (const auto& mv : programmed->moves)
                add(mv);
        });
    Builder tools = maker.Tools();
    for (const auto& mv : path.moves) {
        tools.Add(mv);
        std::string_view text;
        // Moves without a line in range are reviewed with empty text.
        if (mv.line > 0 && static_cast<size_t>(mv.line) < path.lines.size())
            text = path.lines[static_cast<size_t>(mv.line)];
        maker.Review(mv, text);
    }
    // This flushes the last run before the maker moves the scene out.
    tools.Finish();
    return std::move(maker).Finish();
}

namespace {

std::optional<std::vector<std::string>> ProgrammedLines(const MachineSetup& machine,
                                                        const std::string& program, int field) {
    // Without compensation the compiled contours are already as programmed, so there is nothing to
    // add.
    if (!machine.compensation) return std::nullopt;
    CompileStatusLog quiet;
    CompilerSession session(quiet);
    MachineSetup plain = machine;
    // The copy compiles with compensation off; the caller's setup is unchanged.
    plain.compensation = false;
    session.SetMachine(std::move(plain));
    // Only the contours are wanted: the holes need not be grouped into strokes again.
    session.SetOptimizer([](OptimizerInput, CompileStatusLog&, const std::function<void()>&) {
        // The empty result replaces the optimizer's grouping of holes.
        return OptimizerResult{};
    });
    return session.CompileLines(program, field);
}

} // namespace

std::optional<Toolpath> ProgrammedToolpath(const MachineSetup& machine, const std::string& program,
                                           int field) {
    const auto lines = ProgrammedLines(machine, program, field);
    if (!lines) return std::nullopt;
    return ReadCompilerOutput(*lines, machine, field);
}

PreviewScene BuildProgramScene(const MachineSetup& machine, const std::string& program,
                               Toolpath path) {
    PlacePanel(machine, program, path);
    const auto programmed = ProgrammedToolpath(machine, program, path.field);
    // The pointer refers to the local optional and stays valid until BuildScene returns.
    return BuildScene(machine, program, path, programmed ? &*programmed : nullptr);
}

std::vector<ScenePath> ProgrammedPaths(const MachineSetup& machine, const std::string& program,
                                       int field) {
    const auto plain = ProgrammedLines(machine, program, field);
    if (!plain) return {};
    PreviewScene scene;
    scene.panel = {};
    // With no panel the scene panel stays empty, so OnEdge leaves edge routing where it is.
    if (const auto panel = PanelFor(machine, program, field))
        scene.panel = {panel->x0, panel->y0, panel->x1, panel->y1};
    Builder b(machine, scene, true);
    ForEachOutputMove(*plain, machine, [&b](const ToolpathMove& mv) { b.Add(mv); });
    b.Finish();
    // Only the paths are returned; the rest of the temporary scene is discarded.
    return std::move(scene.paths);
}

PreviewScene BuildProgramScene(const MachineSetup& machine, const std::string& program, int field,
                               CompiledLineBlock compiled, const std::vector<int>* sourceLines,
                               const MoveSink& observe, bool programmed) {
    SceneMaker maker(machine, program, field, PanelFor(machine, program, field), compiled.size());
    // With programmed false the second compilation never runs.
    if (const auto plain = programmed ? ProgrammedLines(machine, program, field) : std::nullopt)
        maker.Programmed([&](const auto& add) {
            ForEachOutputMove(*plain, machine, [&add](const ToolpathMove& mv) { add(mv); });
        });
    Builder tools = maker.Tools();
    ForEachMove(
        compiled, machine,
        [&](const ToolpathMove& mv) {
            tools.Add(mv);
            // The move's compiled text is read from the block during the pass.
            maker.Review(mv, compiled[static_cast<size_t>(mv.line)]);
            // observe sees each move after the scene, the estimate and the check have it.
            if (observe) observe(mv);
        },
        sourceLines);
    tools.Finish();
    // The block is moved only now, because the lambda above reads it for every move.
    maker.Scene().compiledLines = std::move(compiled);
    return std::move(maker).Finish();
}

} // namespace kvn
