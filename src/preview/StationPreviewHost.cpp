/*
 * Answers the preview's questions by forwarding each one to a single part of the station: the run
 * list's cells, the compiler session, the run controls, the streaming progress, the controller
 * link, the machine setup and the operator doors.
 */
#include "preview/StationPreviewHost.h"

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "runlist/RunList.h"
#include "station/Station.h"

namespace kvn {

PreviewEntry StationPreviewHost::ActiveEntry() const {
    const int row = station_.List().Cells().ActiveRow();
    const RunEntry e = GetEntry(station_.List().Cells(), row);
    return {row, e.valid, e.source, e.field};
}

bool StationPreviewHost::Compiling() const {
    // Counts as compiling when either the compiler session or the Run tab's Compile button is
    // busy.
    return station_.Compiler().Compiling() || station_.Run().CompileButtonBusy();
}

void StationPreviewHost::CompileIfNeeded(const std::string& source, int field) {
    station_.Compiler().CompileIfNeeded(source, field);
}

std::optional<CompiledLineBlock> StationPreviewHost::LoadCompiled(const std::string& source,
                                                                  int field) {
    // A compiled file that is not current is never read, so the preview cannot show stale lines.
    if (!station_.Compiler().IsCompiledCurrent(source, field)) return std::nullopt;
    return CompiledLineBlock::Read(CompiledFileName(source, field));
}

const MachineSetup& StationPreviewHost::Machine() const {
    return station_.Compiler().Machine();
}

std::optional<PreviewRun> StationPreviewHost::Running() const {
    const ProgressFigures f = station_.Streaming().Progress();
    if (!f.active) return std::nullopt;
    return PreviewRun{f.row, f.line, f.done};
}

std::string StationPreviewHost::PositionReport() {
    // Returns an empty reply when the link is down, which HeadFromReport turns into no head
    // position.
    if (!station_.Link().IsConnected()) return {};
    return station_.Link().SendControlChar(control::ReportPositions, CallWait::Short);
}

double StationPreviewHost::Resolution(int axis) const {
    return station_.Setup().Resolution(axis);
}

void StationPreviewHost::Message(const std::string& text, const std::string& title) {
    station_.Doors().Message(text, title);
}

} // namespace kvn
