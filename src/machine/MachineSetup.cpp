/*
 * Builds each grid with its headings, loads it from its file in AppDir and converts it, then reads
 * the configuration settings.
 */
#include "machine/MachineSetup.h"

#include "config/Config.h"
#include "machine/LimitsGrid.h"
#include "machine/ToolGrid.h"

namespace kvn {

MachineSetup LoadMachineSetup() {
    MachineSetup setup;
    Grid offsets = MakeFieldOffsetsGrid();
    setup.offsets = LoadFieldOffsets(offsets, AppDir() + "MachineOffsets");
    // An empty tool grid ends at row 1, which gives two zero entries, the same as the default.
    Grid tools = MakeToolGrid();
    setup.tools = LoadToolTable(tools, AppDir() + "ToolOffsets");
    Grid limits = MakeLimitsGrid();
    setup.limits = LoadLimits(limits, AppDir() + "MachineLimits");
    setup.horizontal = ReadMachineData();
    setup.origin = ReadOriginSettings();
    setup.compensation = CompensationEnabled();
    setup.sequencing = ReadSequencing();
    return setup;
}

} // namespace kvn
