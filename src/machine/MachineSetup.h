#pragma once
// Everything the compiler reads from the machine: the tool table, the field offsets, the
// limits, the horizontal data, the origin settings, the compensation switch
// and the stroke sequencing.
#include <string>

#include "config/Settings.h"
#include "machine/Fields.h"
#include "machine/MachineData.h"
#include "machine/MachineLimits.h"
#include "machine/ToolTable.h"

namespace kvn {

struct MachineSetup {
    ToolTable tools = ToolTable(2); // entry 0 and an end entry: no tools
    FieldOffsets offsets;
    LimitsRec limits;
    HorizontalData horizontal;
    OriginSettings origin;
    bool compensation = false;
    Sequencing sequencing = Sequencing::Exact; // order of the drilling head's strokes
};

// Reads the grid files "ToolOffsets", "MachineOffsets" and "MachineLimits" in AppDir and the
// configuration file. Missing files give empty tables and the defaults.
MachineSetup LoadMachineSetup();

} // namespace kvn
