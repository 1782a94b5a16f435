#pragma once
// The toolpath of a compiled file: what the machine will do, move by move, read back from the
// controller lines with the machine data the file was compiled with. One reader serves the
// preview, the cycle-time estimate, the travel check and the progress of a running entry.
//
// Coordinates are machine millimetres of the head's reference point, as the compiled lines
// carry them (tool offsets already taken off); Z grows downwards (depth). Arcs: G02 sweeps
// with increasing polar angle in machine X/Y, G03 with decreasing (the machine's Y axis
// points towards the operator).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/MachineSetup.h"
#include "toolpath/CompiledLineBlock.h"

namespace kvn {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

enum class MoveKind {
    Rapid,            // positioning at the axes' positioning velocities
    Feed,             // straight move at the feed
    Arc,              // arc on its circle at the feed (see ToolpathMove::clockwise)
    DrillStroke,      // vertical stroke of the drilling head at `to` down to to.z and back
    HorizontalStroke, // stroke along X or Y into a panel edge
    SawCut,           // groove saw cut from `from` to `to` at the feed
    ToolChange,       // another tool (set of spindles) is selected
};

// One hole of a drilling stroke: where one spindle enters the panel.
struct Hole {
    int spindle = 0;     // tool number
    double x = 0, y = 0; // machine position of the spindle's axis
    double z = 0;        // machine Z of the spindle tip at the bottom of the stroke
    double diameter = 0;
};

struct ToolpathMove {
    MoveKind kind = MoveKind::Rapid;
    Point3 from, to; // head reference point before and after (strokes: to = bottom)
    // Arcs: the absolute centre in X/Y, the radius and the direction as written (G02 true).
    double cx = 0, cy = 0, radius = 0;
    bool clockwise = false;
    double sweep = 0;          // arcs: signed sweep in radians (positive = increasing angle)
    double feed = 0;           // mm/min; 0 for positioning
    int tool = 0;              // lowest spindle of the selection (0 when none was selected)
    std::vector<int> spindles; // the selection; on tool changes, strokes and saw cuts only
    int face = 5;              // 5 top; 1, 2 edges along Y; 3, 4 edges along X
    double clearance = 0;      // machine Z of the clearance plane (U word), strokes and starts
    // Horizontal strokes: the axis (0 X, 1 Y), the direction (+1, -1) and the depth H.
    int axis = 0, direction = 1;
    double depth = 0;
    std::vector<Hole> holes; // drilling strokes, one per spindle
    int line = 0;            // compiled line number (1 = the file's first line)
    int sourceLine = 0;      // line of the part program, 0 when not known
};

struct Toolpath {
    int field = 0;
    std::vector<ToolpathMove> moves; // in execution order
    std::vector<std::string> lines;  // the compiled lines, entry 0 empty (as read)
    // Panel outline on the machine (from the program header, PlacePanel), when known.
    bool hasPanel = false;
    double panelX0 = 0, panelY0 = 0, panelX1 = 0, panelY1 = 0;
};

// Reads compiled lines (entry 0 an empty placeholder, as ReadCompiledLines gives them).
Toolpath ReadToolpath(const std::vector<std::string>& compiledLines, const MachineSetup& machine,
                      int field);
Toolpath ReadToolpath(std::vector<std::string>&& compiledLines, const MachineSetup& machine,
                      int field);
// Reads the compiler's output (the compiled lines from the file's first, no placeholder).
Toolpath ReadCompilerOutput(const std::vector<std::string>& output, const MachineSetup& machine,
                            int field);
// Hands the moves of compiled lines to sink one by one, in order, without keeping them (for
// very large files).
using MoveSink = std::function<void(const ToolpathMove&)>;
void ForEachMove(const std::vector<std::string>& compiledLines, const MachineSetup& machine,
                 const MoveSink& sink);
// The same from a compiled file's text; sourceLines, when given, names the program line of
// each move (entry k for the compiled file's line k + 1).
void ForEachMove(const CompiledLineBlock& compiled, const MachineSetup& machine,
                 const MoveSink& sink, const std::vector<int>* sourceLines = nullptr);
// The same from the compiler's output (the compiled lines from the file's first).
void ForEachOutputMove(const std::vector<std::string>& output, const MachineSetup& machine,
                       const MoveSink& sink, const std::vector<int>* sourceLines = nullptr);
// Reads the compiled file of a program for a field, with the program line of each move when
// the compiled file has its source map; nullopt when it cannot be read.
std::optional<Toolpath> LoadToolpath(const std::string& program, int field,
                                     const MachineSetup& machine);
// Sets the panel's outline on the path's field from the program's header; leaves the path
// without a panel when the header cannot be read or the field is not valid.
void PlacePanel(const MachineSetup& machine, const std::string& program, Toolpath& path);

// Where a panel of length L and width W lies on the machine when placed on the field
// (x0 <= x1, y0 <= y1).
struct PanelRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PanelRect PanelOnField(const FieldOffsets& offsets, int field, double length, double width);

// The spindles of the mask words A, B, C, D of a compiled line, in increasing order.
std::vector<int> SpindlesOfMask(std::string_view line);

} // namespace kvn
