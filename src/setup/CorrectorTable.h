#pragma once
// The X and Y position-corrector tables: a grid of positions at a fixed interval with the
// correction at each, and the function file "Corrector_Table" that defines the controller's
// compensation tables from it.
#include <optional>
#include <string>

#include "platform/Grid.h"

namespace kvn {

inline constexpr const char* kCorrectorGridFile = "XYCorrectors";
inline constexpr const char* kCorrectorTableFile = "Corrector_Table";
inline constexpr int kCorrectorRows = 100;
// Columns: X interval, X correction, Y interval, Y correction.
inline constexpr int kColXInterval = 1, kColXCorr = 2, kColYInterval = 3, kColYCorr = 4;
// An axis with fewer corrections gets no table.
inline constexpr int kMinCorrections = 5;

// An empty 100 x 4 grid with its headings.
Grid MakeCorrectorGrid();
// Every row r of the interval column gets NumText of interval x r.
void FillInterval(Grid& xyCorr, int intervalCol, double interval);
// Corrections of an axis: the rows from 1 down to the first empty correction cell.
int CorrectionCount(const Grid& xyCorr, int corrCol);
// The text of "Corrector_Table" (resolutions in counts per mm), or nullopt when neither axis
// has enough corrections for a table.
std::optional<std::string> BuildCorrectorTable(const Grid& xyCorr, double xResolution,
                                               double yResolution);

} // namespace kvn
