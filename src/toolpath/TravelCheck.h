#pragma once
// The travel check of a compiled file: every position the head reaches (move ends, the
// farthest points of arcs, the bottom of strokes, the end of horizontal strokes and saw cuts)
// against the machine's travel limits. The compiled positions are those of the axes, with
// the selected tools' offsets and the Z depths already in them, so they are compared with
// the limits as they stand.
//
// Beside it the panel check: every drilled point, saw cut and routed move against the panel
// as it lies on its field, so that a point the controller will reach but that misses the
// panel (a program written incrementally, a slip of the pen) is shown before a run.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/MachineLimits.h"
#include "toolpath/Toolpath.h"

namespace kvn {

enum class FindingKind {
    Travel, // beyond the machine's travel: value beyond limit
    Panel,  // off the panel: value (a spindle or tool axis) beyond the panel's edge limit
};

struct TravelFinding {
    FindingKind kind = FindingKind::Travel;
    int line = 0;       // compiled line number
    int sourceLine = 0; // part-program line, 0 when not known
    char axis = 'X';
    double value = 0;        // the farthest position beyond the limit on that line
    double limit = 0;        // the limit passed
    double atX = 0, atY = 0; // Panel: the point off the panel (machine X and Y)
    std::string text;        // the compiled line
};

// Names the program line of every move from the compiler's source lines (parallel to the
// compiler's output: entry k is the compiled file's line k + 1).
void AttachSourceLines(Toolpath& path, const std::vector<int>& sourceLines);

// One finding per line and axis (the farthest position); none for an axis whose limits are
// both 0 (not set) or inverted.
std::vector<TravelFinding> CheckTravel(const Toolpath& path, const LimitsRec& limits);

// How far a hole's or a saw cut's axis may lie beyond the panel's edge, in millimetres; a
// router's centre may lie its radius farther out.
inline constexpr double kPanelTolerance = 0.5;

// One finding per line and axis (the farthest point): the holes of drilling strokes (edge
// strokes along the edge only), both ends of saw cuts, and the moves of vertical routers on
// the top face, arcs with their farthest points. None when the path has no panel (PlacePanel).
std::vector<TravelFinding> CheckPanel(const Toolpath& path, const MachineSetup& machine);

// Both checks, the travel's findings first.
std::vector<TravelFinding> CheckPlacement(const Toolpath& path, const MachineSetup& machine);

// Both checks fed move by move as a reader hands them over, with the text of each move's
// compiled line, so that a large file needs no model: the travel against the machine's
// limits (unless `travel` is false), the panel check when a panel is given.
class PlacementCheck {
  public:
    PlacementCheck(const MachineSetup& machine, std::optional<PanelRect> panel, bool travel = true);
    PlacementCheck(PlacementCheck&&) noexcept;
    ~PlacementCheck();
    void Add(const ToolpathMove& m, std::string_view text);
    // The travel's findings first.
    std::vector<TravelFinding> Findings() &&;

  private:
    class Travel;
    class Panel;
    std::unique_ptr<Travel> travel_;
    std::unique_ptr<Panel> panel_;
};
// The panel of a path placed by PlacePanel; nullopt when it has none.
std::optional<PanelRect> PanelOf(const Toolpath& path);
// The panel of a program on a field, when its header can be read.
std::optional<PanelRect> PanelFor(const MachineSetup& machine, const std::string& program,
                                  int field);

// The farthest points along X and Y that an arc passes within its sweep.
std::vector<Point3> ArcExtremes(const ToolpathMove& arc);

// "   WARNING: DOOR line 12 leaves the travel of X: 6012.0 beyond 5900.0 (G88U...)", the line
// being the compiled one; with the program's line known, it names that one:
// "   WARNING: SHELF line 12 lies off the panel in X: 32.0 is 1208.0 beyond its edge 1240.0
// (compiled line 15: G81U...)"
std::string TravelFindingText(const std::string& programName, const TravelFinding& finding);

// The question at Start: "RAIL.NC, line 3 (X 6310.0 beyond 5900.0) and 1 more, leaves the
// machine's travel. Run anyway?"; with panel findings "... lies off the panel. Run anyway?"
// or "... leaves the machine's travel or the panel. Run anyway?" (findings must not be
// empty).
std::string TravelQuestion(const std::string& programName,
                           const std::vector<TravelFinding>& findings);

} // namespace kvn
