#include "toolpath/run/StationPreviewHost.h"

#include <algorithm>

#include "compiler/CompilerSession.h"
#include "controller/ControllerLink.h"
#include "controller/OperatorPrompts.h"
#include "runlist/RunList.h"
#include "station/PollPause.h"
#include "station/Station.h"

namespace kvn {

namespace {
constexpr int kPositionReport = 16; // control character: positions of all motors
} // namespace

PreviewEntry StationPreviewHost::ActiveEntry() const {
    const int row = station_.RunList().ActiveRow();
    const RunEntry e = GetEntry(station_.RunList(), row);
    return {row, e.valid, e.source, e.field};
}

bool StationPreviewHost::Compiling() const {
    return station_.Compiler().Compiling() || station_.BtnComp();
}

void StationPreviewHost::CompileIfNeeded(const std::string& source, int field) {
    station_.Compiler().CompileIfNeeded(source, field);
}

std::optional<std::vector<std::string>> StationPreviewHost::LoadCompiled(const std::string& source,
                                                                         int field) {
    return station_.Compiler().LoadCompiled(source, field);
}

const MachineSetup& StationPreviewHost::Machine() const {
    return station_.Compiler().Machine();
}

std::optional<PreviewRun> StationPreviewHost::Running() const {
    const ProgressFigures f = station_.Progress();
    if (!f.active)
        return std::nullopt;
    // The figures clamp the executing line to the last one; 100 per cent says that one is
    // done too (the controller reported the program done, or ran all it took).
    const int done = f.percent >= 100 ? f.lines : std::max(0, f.line - 1);
    return PreviewRun{f.row, f.line, done};
}

std::string StationPreviewHost::PositionReport() {
    if (!station_.Link().IsConnected())
        return {};
    return station_.Link().SendControlChar(kPositionReport, CallWait::Short);
}

double StationPreviewHost::Resolution(int axis) const {
    return station_.Resolution(axis);
}

void StationPreviewHost::Message(const std::string& text, const std::string& title) {
    PollPause pause(station_);
    station_.Prompts().Message(text, title);
}

} // namespace kvn
