// The run controls' feed-rate override and the restart of an entry after a broken tool.
#include <string>
#include <vector>

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "controller/RunCommands.h"
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "station/EntryOperations.h"
#include "station/FeedOverride.h"
#include "station/PollPause.h"
#include "station/RunControl.h"
#include "station/RunListControl.h"
#include "station/RunStreaming.h"
#include "station/StationDoors.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

// Sends one stepped rate and commits it here only after the controller took it. False whenever
// nothing changed, so a caller can tell a step that went out from one that did not.
bool RunControl::StepFeedOverride(int steps) {
    // Only a run that is on goes faster or slower: after Stop nothing more goes out.
    if (!StopEnabled() || !streaming_.TimerActive() || !doors_.Link().IsConnected()) return false;
    const int next = SteppedFeedOverride(feedOverride_, steps, ReadFeedOverrideLimits());
    // An unchanged result, for example zero steps, sends nothing and reports false.
    if (next == feedOverride_) return false;
    doors_.Send(dialect::FeedOverride(next));
    // A controller that did not take it still runs at the old rate: that is what is shown.
    if (!doors_.LinkCallOk()) return false;
    feedOverride_ = next;
    // The streaming hears of the new rate too, and only once the controller has it.
    streaming_.SetFeedOverride(next);
    emit changed();
    return true;
}

// Checks in order that no run or compilation is on, that the active row holds an entry whose file
// exists, and that the compiler is idle. It then compiles if needed and lists the operations. Each
// refusal, and an entry without operations, returns an empty list with why set, so an empty list
// always comes with a reason.
std::vector<EntryOperation> RunControl::ActiveEntryOperations(std::string& why) {
    why.clear();
    if (!StartEnabled() || StopEnabled() || Starting() || compileBusy_) {
        why = "An entry can be restarted only while no run is on: stop the run first.";
        return {};
    }
    const int row = list_.Cells().ActiveRow();
    const RunEntry e = GetEntry(list_.Cells(), row);
    if (row < 1 || !e.valid) {
        why = "The active row of the run list holds no entry to restart.";
        return {};
    }
    if (!FileExists(e.source)) {
        why = "Program file not found: " + e.source;
        return {};
    }
    CompilerSession& compiler = doors_.Compiler();
    if (compiler.Compiling()) {
        why = "A compilation is running: try again when it is done.";
        return {};
    }
    // The lines are loaded after CompileIfNeeded, so they reflect any compilation it just made.
    const bool compiled = compiler.CompileIfNeeded(e.source, e.field);
    const auto lines = compiler.LoadCompiled(e.source, e.field);
    if (!lines) {
        why = "The compiled program of " + HostNameOf(e.source) + " cannot be read.";
        return {};
    }
    // The program lines: from this compilation, else from the compiled file's source map.
    std::vector<int> mapped;
    if (!compiled)
        if (auto read = ReadCompiled(e.source, e.field)) mapped = std::move(read->sourceLines);
    std::vector<EntryOperation> ops = ListOperations(
        *lines, compiler.Machine(), e.field, compiled ? compiler.LastSourceLines() : mapped);
    if (ops.empty()) why = HostNameOf(e.source) + " has no operation to restart at.";
    return ops;
}

bool RunControl::RestartAt(int line) {
    std::string why;
    std::vector<EntryOperation> ops;
    {
        // The pause covers only the checks and the question: it ends with the block, before Start.
        PollPause pause(doors_);
        ops = ActiveEntryOperations(why);
        if (ops.empty()) {
            doors_.Message(why, "Restart");
            return false;
        }
        size_t chosen = ops.size();
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].line == line) chosen = i;
            // The tool would plunge in the middle of the path: only its start will do.
            if (line > ops[i].line && line <= ops[i].lastLine) {
                doors_.Message("Line " + std::to_string(line) + " lies inside the " + ops[i].kind +
                                   " that starts at line " + std::to_string(ops[i].line) +
                                   ": a restart begins at a hole block or at a contour's start.",
                               "Restart");
                return false;
            }
        }
        if (chosen == ops.size()) {
            doors_.Message("Line " + std::to_string(line) + " starts no operation.", "Restart");
            return false;
        }
        const int row = list_.Cells().ActiveRow();
        const std::string program = Trim(list_.Cells().Text(row, ColProgram));
        if (!doors_.AskYesNo(RestartQuestion(row, program, ops, chosen), "Restart")) return false;
    }
    // restartLine_ is non-zero only while Start runs below. Clear's destructor resets it to 0 when
    // RestartAt returns, so a later Start without RestartAt sees no restart line.
    restartLine_ = line;
    for (const EntryOperation& op : ops)
        if (op.line == line) restartText_ = op.text;
    struct Clear {
        int& line;
        ~Clear() { line = 0; }
    } clear{restartLine_};
    Start();
    // True only when Start left the streaming timer running.
    return streaming_.TimerActive();
}

} // namespace kvn
