/*
 * Reviews compiled toolpaths in one pass, feeding every move both to a cycle-time sum and to a
 * placement check, and writes the results to the compilation log. AttachCompileReport hooks
 * ReportCompilation into a compiler session so each compilation's output is reviewed as it is
 * produced; ReviewCompiled and CheckCompiledTravel read a compiled file from disk instead and go
 * through ReviewText. When source lines are known, the findings name program lines.
 */
#include "toolpath/CompileReport.h"

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "log/CompileStatusLog.h"
#include "platform/AtomicFile.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "util/Paths.h"

namespace kvn {

CompiledReview ReviewOutput(const MachineSetup& machine, const std::string& program, int field,
                            const std::vector<std::string>& output,
                            const std::vector<int>* sourceLines) {
    PlacementCheck check(machine, PanelFor(machine, program, field));
    CycleTimeSum sum(output.size() + 1, ReadMotionSettings(machine));
    ForEachOutputMove(
        output, machine,
        [&](const ToolpathMove& m) {
            sum.Add(m);
            check.Add(m, output[static_cast<size_t>(m.line) - 1]);
        },
        sourceLines);
    return {std::move(check).Findings(), std::move(sum).Estimate().total};
}

CompiledReview ReviewText(const MachineSetup& machine, const std::string& program, int field,
                          const CompiledLineBlock& compiled, const std::vector<int>* sourceLines) {
    PlacementCheck check(machine, PanelFor(machine, program, field));
    CycleTimeSum sum(compiled.size(), ReadMotionSettings(machine));
    ForEachMove(
        compiled, machine,
        [&](const ToolpathMove& m) {
            sum.Add(m);
            // A block is indexed by the move's line itself, unlike the output vector.
            check.Add(m, compiled[static_cast<size_t>(m.line)]);
        },
        sourceLines);
    return {std::move(check).Findings(), std::move(sum).Estimate().total};
}

void ReportCompilation(CompileStatusLog& log, const MachineSetup& machine,
                       const std::string& program, int field, const std::vector<std::string>& lines,
                       const std::vector<int>* sourceLines) {
    const CompiledReview review = ReviewOutput(machine, program, field, lines, sourceLines);
    log.Write("   " + CycleTimeText(review.seconds));
    const std::string name = HostNameOf(program);
    for (const TravelFinding& f : review.findings)
        log.Write(TravelFindingText(name, f));
}

void AttachCompileReport(CompilerSession& session) {
    session.SetCompiledHook(
        [&session](const std::string& program, int field, const std::vector<std::string>& lines) {
            // The hook reads the session's machine and last source lines at each call, so every
            // report uses the setup current at that compilation.
            ReportCompilation(session.Log(), session.Machine(), program, field, lines,
                              &session.LastSourceLines());
        });
}

std::vector<TravelFinding> CheckCompiledTravel(const std::string& program, int field,
                                               const MachineSetup& machine) {
    auto review = ReviewCompiled(program, field, machine);
    // An unreadable file yields no findings, which TravelQuestions::Allows takes as allowed
    // without asking.
    if (!review) return {};
    return std::move(review->findings);
}

std::optional<CompiledReview> ReviewCompiled(const std::string& program, int field,
                                             const MachineSetup& machine) {
    auto data = ReadWholeFile(CompiledFileName(program, field));
    if (!data) return std::nullopt;
    // The findings name program lines when the compiled file has its source map.
    std::vector<int> sourceLines;
    CompiledLineBlock compiled;
    {
        std::string text = *data; // the map's check needs the text the block takes over
        compiled = CompiledLineBlock::FromData(std::move(*data));
        // The source map is read only for a non-empty block, given the block's size minus one as
        // its line count.
        if (!compiled.empty())
            sourceLines = ReadSourceMap(program, field, text, compiled.size() - 1);
    }
    return ReviewText(machine, program, field, compiled, &sourceLines);
}

} // namespace kvn
