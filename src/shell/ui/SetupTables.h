#pragma once
// The set-up tables the station does not hold (yet): the tool and field-offset grids with
// their change stamp, and the servo, corrector and terminal sheets.
#include "machine/MachineData.h"
#include "platform/Grid.h"

namespace kvn {

struct SetupTables {
    Grid toolPars;
    Grid macOfs;
    Grid xyCorr{100, 4}, servoPars{14, 3}, pmTerm{500, 1}, pmacCmds{26, 1};
    ChangeStamper stamper;
    SetupTables();
};

} // namespace kvn
