#pragma once
// The tool grid ("ToolOffsets"): loading it into the ToolTable, the kind rules, the copy
// commands of its pop-up menu and the headings that follow the kind of the row edited.
#include <string>
#include <string_view>

#include "machine/ToolTable.h"
#include "platform/Grid.h"

namespace kvn {

inline constexpr int kToolGridRows = 99; // spindle numbers of T words run from 01 to 99
inline constexpr int kToolGridCols = 9;

// An empty tool grid with its column headings.
Grid MakeToolGrid();

// The kind of a row: 1 to 8, 0 for "N" (position not used), or -1 when the kind text ends
// the table. lenPlusX and lenPlusY (columns 7 and 9) choose between the horizontal kinds.
int ToolKindOf(std::string_view kindText, double lenPlusX, double lenPlusY);

// Builds the table from the grid: entry 0 all zero, then one entry per row up to and
// including the first row whose kind text ends the table (that entry has kind 0).
ToolTable ToolTableFromGrid(const Grid& grid);

// Reloads the grid from the grid file (a missing file leaves it as it is) and rebuilds the
// table from it.
ToolTable LoadToolTable(Grid& grid, const std::string& path);

// The six copy commands of the pop-up menu, acting on the active cell.
enum class ToolCopy {
    FromAbove,
    FromBelow,
    FromAbovePlus32,
    FromBelowPlus32,
    FromAboveMinus32,
    FromBelowMinus32
};
const char* ToolCopyCaption(ToolCopy command);
// Returns whether the active cell was changed.
bool ApplyToolCopy(Grid& grid, ToolCopy command);

// Which of the two horizontal parameter panels show.
struct ToolPanels {
    bool drilling = false; // "Additional Horizontal Drilling Parameters"
    bool routing = false;  // "Additional Horizontal Routing Parameters"
};
// Sets the headings of columns 6 to 9 for the kind text of the row being entered and adjusts
// the panels.
void ApplyToolHeadings(Grid& grid, std::string_view kindText, ToolPanels& panels);

} // namespace kvn
