/*
 * Builds a PlantState snapshot from the station: the link kind, the run status, the loaded row
 * with its progress figures, the homing status and the texts of the lit message lamps. Running is
 * inferred from the Stop button being enabled or from the streaming timer being active. Held,
 * homing searches and the message texts come from lamps the status poll has already read, and they
 * are used only while the link is online and the messages are visible.
 */
#include "share/StationPlantState.h"

#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "runlist/RunList.h"
#include "station/Station.h"

namespace kvn {

namespace {

// Collects the text of each cell whose foreground is the On lamp colour, row by row and each row
// from column 1. Lit cells with empty text are skipped.
std::vector<std::string> LitTexts(const Grid& grid) {
    std::vector<std::string> lit;
    for (int r = 1; r <= grid.Rows(); ++r)
        for (int c = 1; c <= grid.Cols(); ++c)
            if (grid.ForeColour(r, c) == lamps::On && !grid.Text(r, c).empty())
                lit.push_back(grid.Text(r, c));
    return lit;
}

} // namespace

PlantState PlantStateOf(Station& station) {
    PlantState s;
    ControllerLink& link = station.Link();
    const bool online = !link.WorkingOffLine() && link.IsConnected();
    s.link = online ? LinkKindName(link.Settings().kind) : "off line";
    s.controllerKnown = online;

    const StreamState& stream = station.Streaming().State();
    if (station.Run().StopEnabled() || station.Streaming().TimerActive()) s.run = "running";
    if (s.run == "running") s.feedOverride = station.Run().FeedOverride();
    if (s.run == "running" && stream.LoadedRow > 0) {
        s.row = stream.LoadedRow;
        s.program = station.List().Cells().Text(s.row, ColProgram);
        s.field = FieldNumberOf(station.List().Cells().Text(s.row, ColField));
        // The same figures as the progress strip.
        if (const ProgressFigures p = station.Streaming().Progress(); p.active && p.row == s.row) {
            s.line = p.line;
            s.percent = static_cast<int>(p.percent);
            // Rounds to the nearest second: 59.5 seconds becomes 60.
            if (p.remainingSec) s.remainingSec = static_cast<int>(*p.remainingSec + 0.5);
        }
    }

    // Held and homing come from the system message lamps: the poll has read the controller
    // already, asking it again from here would only add traffic.
    const StatusPoll& poll = station.Poll();
    const bool lampsKnown = online && poll.MsgsVisible();
    if (s.run == "running" && lampsKnown && poll.LampLit(flags::FeedHold)) s.run = "held";

    if (station.Run().HomingComplete()) {
        s.homing = "homed";
    } else {
        // Any run value other than "idle" counts as searching, so a running or held station
        // reports "homing" until HomingComplete is true. Otherwise the home-search lamps of motors
        // 1 to 3 decide, and only while the lamps are known.
        bool searching = s.run != "idle";
        for (int motor = 1; motor <= 3 && !searching && lampsKnown; ++motor)
            searching = poll.LampLit(flags::HomeSearch(motor));
        if (searching) s.homing = "homing";
    }
    if (lampsKnown) {
        s.systemMessages = LitTexts(station.Poll().MsgSys());
        s.machineMessages = LitTexts(station.Poll().Msgs());
    }
    return s;
}

} // namespace kvn
