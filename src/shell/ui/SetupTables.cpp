/*
 * Fills the set-up sheets when the tables are built. The tool and field-offset grids come from
 * their own makers and are then loaded; the corrector and servo sheets get their header texts
 * first and then whatever their files hold; the terminal command sheet gets fixed names only.
 * Every file is read under AppDir(), so what the tables hold depends on the application directory
 * at construction.
 */
#include "shell/ui/SetupTables.h"

#include <utility>

#include "config/Config.h"
#include "machine/Fields.h"
#include "machine/ToolGrid.h"
#include "platform/GridFile.h"

namespace kvn {

SetupTables::SetupTables() : toolPars(MakeToolGrid()), macOfs(MakeFieldOffsetsGrid()) {
    LoadToolTable(toolPars, AppDir() + "ToolOffsets");
    LoadFieldOffsets(macOfs, AppDir() + "MachineOffsets");
    // The corrector titles go into row 0, columns 1 to 4, matching the four columns xyCorr is
    // declared with.
    const char* corr[] = {"X Interval", "X Corr.", "Y Interval", "Y Corr."};
    for (int c = 0; c < 4; ++c)
        xyCorr.SetText(0, c + 1, corr[c]);
    LoadGridFile(xyCorr, AppDir() + "XYCorrectors");
    const char* servo[] = {"19  Acceleration",      "29  DAC Offset",      "30  Proportional Gain",
                           "31  Derivative Gain",   "32  Vel FF Gain",     "33  Integral Gain",
                           "34  Integr. Mode",      "35   Accel. FF Gain", "36  Notch Coef. N1",
                           "37  Notch Coef. N2",    "38  Notch Coef. D1",  "39  Notch Coef. D2",
                           "60  Cycle Period Ext.", "68  Friction FF Gain"};
    // Rows 1 to 14 of column 0 get one servo title each, one row per entry of servo, matching the
    // 14 rows servoPars is declared with.
    for (int r = 0; r < 14; ++r)
        servoPars.SetText(r + 1, 0, servo[r]);
    for (int c = 0; c < 3; ++c)
        servoPars.SetText(0, c + 1, std::string(1, "XYZ"[c]));
    LoadGridFile(servoPars, AppDir() + "ServoPars");
    const std::pair<int, const char*> cmds[] = {{1, "Abort All Programs"},
                                                {2, "Status All Motors"},
                                                {3, "Coordinate Sys Status"},
                                                {4, "Disable All PLC Progs."},
                                                {5, "Config Add Bin"},
                                                {6, "Following Errors"},
                                                {7, "Global Status"},
                                                {8, "Backspace"},
                                                {9, "Repeat Last Cmd."},
                                                {11, "Kill All Motors"},
                                                {13, "Carriage Return"},
                                                {15, "Feed Hold"},
                                                {16, "Positions"},
                                                {17, "Quit Motion Progs."},
                                                {18, "Start Motion Progs."},
                                                {19, "Step Motion Progs."},
                                                {20, "Toggle Serial Port Duplex"},
                                                {22, "Velocities"},
                                                {23, "Take Cmd From DPR"},
                                                {24, "Cancel Communications"},
                                                {25, "Last Command"},
                                                {26, "Serial Port Mode"}};
    // Rows 10, 12, 14 and 21 get no name and stay blank; the row numbers lie in 1 to 26, the same
    // range Command treats as a single control character.
    for (auto [row, text] : cmds)
        pmacCmds.SetText(row, 1, text);
}

} // namespace kvn
