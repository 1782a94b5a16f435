/*
 * Builds the limits grid with its headings and reads its velocity and limit rows back into a
 * LimitsRec. Loading reloads the grid from its file before reading it.
 */
#include "machine/LimitsGrid.h"

#include "platform/GridFile.h"
#include "util/Numbers.h"

namespace kvn {

Grid MakeLimitsGrid() {
    Grid grid(kLimitsGridRows, kLimitsGridCols);
    const char* cols[] = {"X Def", "Y Def", "Z Def", "X", "Y", "Z"};
    for (int c = 1; c <= kLimitsGridCols; ++c)
        grid.SetText(0, c, cols[c - 1]);
    const char* rows[] = {"Positioning Velocity",
                          "Routing Velocity",
                          "Groove Saw Velocity",
                          "X Y Neg Limits",
                          "X Y Pos Limits",
                          "FE Warning",
                          "FE Limit"};
    for (int r = 1; r <= kLimitsGridRows; ++r)
        grid.SetText(r, 0, rows[r - 1]);
    // Rows 1 to 5 of columns 1 to 3 carry fixed names, and the values sit beside them in columns 4
    // to 6.
    const char* names[5][3] = {{"XPosVel", "YPosVel", "ZPosVel"},
                               {"XIntVel", "YIntVel", "ZIntVel"},
                               {"XGrvVel", "YGrvVel", "ZGrvVel"},
                               {"XMinLim", "YMinLim", "ZMinLim"},
                               {"XPosLim", "YPosLim", "ZPosLim"}};
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c)
            grid.SetText(r, c, names[r - 1][c - 1]);
    return grid;
}

LimitsRec LimitsFromGrid(const Grid& grid) {
    LimitsRec rec;
    // Row r fills rows[r-1] and axis a reads column 4 + a, so this array's order must follow the
    // grid's rows. Rows 6 and 7 are not read.
    double* rows[5] = {rec.PosVel, rec.IntVel, rec.GrvVel, rec.NegLim, rec.PosLim};
    for (int r = 1; r <= 5; ++r)
        for (int a = 0; a < 3; ++a)
            rows[r - 1][a] = LeadNum(grid.Text(r, 4 + a));
    return rec;
}

LimitsRec LoadLimits(Grid& grid, const std::string& path) {
    LoadGridFile(grid, path);
    return LimitsFromGrid(grid);
}

} // namespace kvn
