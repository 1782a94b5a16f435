#include "toolpath/CompileReport.h"

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "log/CompileStatusLog.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "util/Paths.h"

namespace kvn {

void ReportCompilation(CompileStatusLog& log, const MachineSetup& machine,
                       const std::string& program, int field,
                       const std::vector<std::string>& lines) {
    const Toolpath path = ReadCompilerOutput(lines, machine, field);
    log.CmpMsg("   " + CycleTimeText(EstimateCycleTime(path, ReadMotionSettings(machine)).total));
    const std::string name = NameOf(HostPath(program));
    for (const TravelFinding& f : CheckTravel(path, machine.limits))
        log.CmpMsg(TravelFindingText(name, f));
}

void AttachCompileReport(CompilerSession& session) {
    session.SetCompiledHook([&session](const std::string& program, int field,
                                       const std::vector<std::string>& lines) {
        ReportCompilation(session.Log(), session.Machine(), program, field, lines);
    });
}

std::vector<TravelFinding> CheckCompiledTravel(const std::string& program, int field,
                                               const MachineSetup& machine) {
    const auto path = LoadToolpath(program, field, machine);
    if (!path)
        return {};
    return CheckTravel(*path, machine.limits);
}

std::optional<CompiledReview> ReviewCompiled(const std::string& program, int field,
                                             const MachineSetup& machine) {
    const auto path = LoadToolpath(program, field, machine);
    if (!path)
        return std::nullopt;
    return CompiledReview{CheckTravel(*path, machine.limits),
                          EstimateCycleTime(*path, ReadMotionSettings(machine)).total};
}

} // namespace kvn
