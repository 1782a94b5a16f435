#include "toolpath/CompileReport.h"

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "log/CompileStatusLog.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "util/Paths.h"

namespace kvn {

void ReportCompilation(CompileStatusLog& log, const MachineSetup& machine,
                       const std::string& program, int field, const std::vector<std::string>& lines,
                       const std::vector<int>* sourceLines) {
    Toolpath path = ReadCompilerOutput(lines, machine, field);
    if (sourceLines) AttachSourceLines(path, *sourceLines);
    PlacePanel(machine, program, path);
    log.Write("   " + CycleTimeText(EstimateCycleTime(path, ReadMotionSettings(machine)).total));
    const std::string name = NameOf(HostPath(program));
    for (const TravelFinding& f : CheckPlacement(path, machine))
        log.Write(TravelFindingText(name, f));
}

void AttachCompileReport(CompilerSession& session) {
    session.SetCompiledHook(
        [&session](const std::string& program, int field, const std::vector<std::string>& lines) {
            ReportCompilation(session.Log(), session.Machine(), program, field, lines,
                              &session.LastSourceLines());
        });
}

std::vector<TravelFinding> CheckCompiledTravel(const std::string& program, int field,
                                               const MachineSetup& machine) {
    auto path = LoadToolpath(program, field, machine);
    if (!path) return {};
    PlacePanel(machine, program, *path);
    return CheckPlacement(*path, machine);
}

std::optional<CompiledReview> ReviewCompiled(const std::string& program, int field,
                                             const MachineSetup& machine) {
    auto path = LoadToolpath(program, field, machine);
    if (!path) return std::nullopt;
    PlacePanel(machine, program, *path);
    return CompiledReview{CheckPlacement(*path, machine),
                          EstimateCycleTime(*path, ReadMotionSettings(machine)).total};
}

} // namespace kvn
