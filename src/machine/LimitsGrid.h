#pragma once
// The "MachineLimits" grid and the LimitsRec read from it.
#include <string>

#include "machine/MachineLimits.h"
#include "platform/Grid.h"

namespace kvn {

inline constexpr int kLimitsGridRows = 7;
inline constexpr int kLimitsGridCols = 6;

// A limits grid with its headings and the fixed names of columns 1 to 3.
Grid MakeLimitsGrid();
// Rows 1 to 5, columns 4 to 6, each read as a number (an empty cell is 0).
LimitsRec LimitsFromGrid(const Grid& grid);
// Reloads the grid from the grid file (a missing file leaves it as it is) and rebuilds the
// record from it.
LimitsRec LoadLimits(Grid& grid, const std::string& path);

} // namespace kvn
