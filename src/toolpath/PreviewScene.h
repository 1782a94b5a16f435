#pragma once
// What the toolpath picture shows, in table millimetres (machine X to the right, machine Y
// down the picture, so the back fields lie at the top as the operator sees the table from
// the front): the table within the travel limits, the panel on its field, holes, routed and
// sawn paths, strokes into the panel's edges, and while the entry runs the part already done
// and the head. Every item keeps the compiled line it comes from, so that the pointer can
// name it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolpath/CompiledLineBlock.h"

namespace kvn {

struct ScenePoint {
    double x = 0, y = 0;
};

struct SceneRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
};

struct SceneHole {
    ScenePoint centre;
    double diameter = 0;
    int tool = 0;
    int line = 0;       // compiled line (1 = first line of the compiled file)
    int sourceLine = 0; // line of the part program, 0 when not known
};

enum class PathKind { Rapid, Route, Saw };

// A run of straight pieces (arcs come already divided). lines[i] is the compiled line of the
// piece that ends at points[i]; lines[0] is the line that starts the run.
struct ScenePath {
    PathKind kind = PathKind::Route;
    std::vector<ScenePoint> points;
    std::vector<int> lines;
    std::vector<int> sourceLines; // parallel to lines; may be empty
    int tool = 0;
    double width = 0;        // cutter diameter or saw kerf; 0 draws a plain line
    bool programmed = false; // the contour as written, beside its compensated tool path
};

// A stroke into an edge of the panel (horizontal drilling or routing): from `at` on the edge
// `depth` millimetres along `into`, a unit vector pointing into the panel.
struct SceneEdgeStroke {
    ScenePoint at;
    ScenePoint into;
    double depth = 0;
    double diameter = 0;
    int tool = 0;
    int line = 0;
    int sourceLine = 0;
};

struct SceneTool {
    std::string kind; // "Drill", "Router", ...
    double diameter = 0;
    double xOffset = 0, yOffset = 0; // from the head's reference point to the tool's axis
};

struct PreviewScene {
    std::string program; // name for the title
    int field = 0;
    std::string fieldCode;
    SceneRect table; // the travel of X and Y from the machine limits
    SceneRect panel; // the panel on its field
    bool mirrored = false;
    std::vector<SceneHole> holes;
    std::vector<ScenePath> paths;
    std::vector<SceneEdgeStroke> edges;
    std::map<int, SceneTool> tools;   // tools the program uses, by number
    CompiledLineBlock compiledLines;  // entry 0 unused, as the compiled file's lines
    std::vector<std::string> notes;   // lines for the legend (estimate, findings)
    std::vector<ScenePoint> offPanel; // points the panel check found off the panel

    // While the entry runs: lines up to doneLine are done; the head where the controller
    // last reported it.
    int doneLine = 0;
    std::optional<ScenePoint> head;

    // What "fit" shows: the panel and everything done to it (the head included), or the
    // table when there is neither; the whole table is in the overview in the corner.
    SceneRect Bounds() const;
};

// The item nearest to a point within a tolerance (both in millimetres).
struct SceneHit {
    int line = 0;
    int sourceLine = 0;
    int tool = 0;
    std::string what; // "hole 8 mm", "routing", ...
};
std::optional<SceneHit> HitTest(const PreviewScene& scene, ScenePoint at, double tolerance);

// "Line 12: G01X10.0Y5.0  (source line 7)  tool 28 router 12 mm" for the status line.
std::string DescribeHit(const PreviewScene& scene, const SceneHit& hit);

} // namespace kvn
