#pragma once
// The tool table: one ToolRec per row of the "ToolOffsets" grid, indexed by tool number.
// Entry 0 is all zero; the table ends with the first row whose kind text is not a kind
// letter (that row is an entry too, of kind 0).
#include <cstddef>
#include <vector>

namespace kvn {

// ToolRec::ToolKind, decided by the first letter of the kind text. Hole kinds (HoleRec) use
// the drill kinds 1 to 4 for the tool a hole needs.
enum ToolKindCode : int {
    kNoTool = 0,
    kBlindDrill = 1,       // vertical drill
    kThroughDrill = 2,     // vertical drill for through holes
    kHorizontalDrillY = 3, // drills faces 1 and 2 (along Y)
    kHorizontalDrillX = 4, // drills faces 3 and 4 (along X)
    kGrooveSaw = 5,
    kVerticalRouter = 6,
    kHorizontalRouterY = 7, // routes faces 1 and 2
    kHorizontalRouterX = 8, // routes faces 3 and 4
};

inline bool IsVerticalDrill(int kind) {
    return kind == kBlindDrill || kind == kThroughDrill;
}
inline bool IsHorizontalRouter(int kind) {
    return kind == kHorizontalRouterY || kind == kHorizontalRouterX;
}

struct ToolRec {
    int ToolKind = kNoTool;
    double XOffset = 0, YOffset = 0, ZOffset = 0, Diameter = 0;
    double C6 = 0, C7 = 0, C8 = 0, C9 = 0;

    // Columns 6 to 9 by what they hold for the tool's kind.
    // Horizontal drills and routers: the reach in each direction.
    double LenMinusX() const { return C6; }
    double LenPlusX() const { return C7; }
    double LenMinusY() const { return C8; }
    double LenPlusY() const { return C9; }
    // Gang drills (vertical kinds): bits along X or Y at a pitch; a single-pass flag.
    double BitsInX() const { return C6; }
    double BitsInY() const { return C7; }
    double Pitch() const { return C8; }
    double SinglePass() const { return C9; }
    // Groove saws: above 0 when the saw cuts along X (G85) or Y (G86).
    double GrooveX() const { return C6; }
    double GrooveY() const { return C7; }
    // Vertical routers: the tool that stands in for this one on mirrored fields.
    double MirrorTool() const { return C6; }
};

using ToolTable = std::vector<ToolRec>;

// Tool n of the table; an all-zero record for a number outside it.
inline const ToolRec& ToolOf(const ToolTable& tools, int n) {
    static const ToolRec none;
    if (n < 0 || static_cast<size_t>(n) >= tools.size()) return none;
    return tools[static_cast<size_t>(n)];
}

} // namespace kvn
