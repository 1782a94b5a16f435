#include "share/StationPlantState.h"

#include "controller/ControllerLink.h"
#include "runlist/RunList.h"
#include "station/Station.h"

namespace kvn {

namespace {

std::vector<std::string> LitTexts(const Grid& grid) {
    std::vector<std::string> lit;
    for (int r = 1; r <= grid.Rows(); ++r)
        for (int c = 1; c <= grid.Cols(); ++c)
            if (grid.ForeColour(r, c) == lamps::On && !grid.Text(r, c).empty()) lit.push_back(grid.Text(r, c));
    return lit;
}

} // namespace

PlantState PlantStateOf(Station& station) {
    PlantState s;
    ControllerLink& link = station.Link();
    const bool online = link.LinkMode != 3 && link.IsConnected();
    s.link = online ? LinkKindName(link.Settings().kind) : "off line";

    const StreamState& stream = station.Stream();
    if (station.StopEnabled() || station.ToPmacTimerActive()) s.run = "running";
    if (s.run == "running" && stream.LoadedRow > 0) {
        s.row = stream.LoadedRow;
        s.program = station.RunList().Text(s.row, ColProgram);
        s.field = FieldNumberOf(station.RunList().Text(s.row, ColField));
    }

    if (station.HomingComplete())
        s.homing = "homed";
    else if (s.run == "running")
        s.homing = "homing";
    if (online && station.MsgsVisible()) {
        s.systemMessages = LitTexts(station.MsgSys());
        s.machineMessages = LitTexts(station.Msgs());
    }
    return s;
}

} // namespace kvn
