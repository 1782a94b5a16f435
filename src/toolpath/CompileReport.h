#pragma once
// What the compilation status log shows after each compilation besides the compiler's own
// messages: the estimated cycle time (a plain line) and the travel check's findings
// and the panel check's findings (warning lines).
#include <optional>
#include <string>
#include <vector>

#include "machine/MachineSetup.h"
#include "toolpath/CompiledLineBlock.h"
#include "toolpath/TravelCheck.h"

namespace kvn {

class CompileStatusLog;
class CompilerSession;

// lines: as the compiler produced them (the compiled file's lines from its first).
// sourceLines, when given: the program line of each of them (findings name it).
void ReportCompilation(CompileStatusLog& log, const MachineSetup& machine,
                       const std::string& program, int field, const std::vector<std::string>& lines,
                       const std::vector<int>* sourceLines = nullptr);

// Makes the session report each compilation to its log.
void AttachCompileReport(CompilerSession& session);

// The travel and panel findings of a program's current compiled file for the field (none when it
// cannot be read).
std::vector<TravelFinding> CheckCompiledTravel(const std::string& program, int field,
                                               const MachineSetup& machine);

// A program's compiled file for the field read once: its travel findings and its estimated
// seconds.
struct CompiledReview {
    std::vector<TravelFinding> findings;
    double seconds = 0;
};
// nullopt when the compiled file cannot be read.
std::optional<CompiledReview> ReviewCompiled(const std::string& program, int field,
                                             const MachineSetup& machine);
// The same in one pass over compiled lines, keeping no moves: the compiler's output (with the
// program line of each, when given) or a compiled file's text.
CompiledReview ReviewOutput(const MachineSetup& machine, const std::string& program, int field,
                            const std::vector<std::string>& output,
                            const std::vector<int>* sourceLines = nullptr);
CompiledReview ReviewText(const MachineSetup& machine, const std::string& program, int field,
                          const CompiledLineBlock& compiled,
                          const std::vector<int>* sourceLines = nullptr);

} // namespace kvn
