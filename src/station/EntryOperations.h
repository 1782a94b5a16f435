#pragma once
// The operations of a compiled program, where a restart after a broken tool may begin: each
// hole block (a vertical or horizontal drilling stroke), each saw cut and each routed contour
// from its start. The moves of a contour belong to the contour: a restart never begins inside
// one, since the tool would plunge where the path is in the middle of the panel.
#include <string>
#include <vector>

#include "machine/MachineSetup.h"

namespace kvn {

struct EntryOperation {
    int line = 0;        // compiled line it starts at (1 = the file's first line)
    int lastLine = 0;    // its last compiled line (the end of a contour)
    int sourceLine = 0;  // line of the part program, 0 when not known
    int tool = 0;        // lowest spindle of its selection, 0 when none
    std::string kind;    // "drilling", "edge drilling", "saw cut", "contour"
    double x = 0, y = 0; // where it starts on the machine, mm
    std::string text;    // its first compiled line
};

// compiledLines: as loaded for streaming (entry 0 unused, entry 1 the file's first line).
// sourceLines, when not empty: the program line of each compiled line from the first.
std::vector<EntryOperation> ListOperations(const std::vector<std::string>& compiledLines,
                                           const MachineSetup& machine, int field,
                                           const std::vector<int>& sourceLines = {});

// True for a line the controller runs as motion (a G line); the lines before an operation
// that are not motion (the field's set point, the speeds of the panel) are the start-up that a
// restart sends ahead of its first line.
bool IsMotionLine(const std::string& line);

// The lines a restart at `line` sends, in order: every line before it that is no motion, then
// every line from it to the end mark (as indices into compiledLines).
std::vector<int> RestartLines(const std::vector<std::string>& compiledLines, int line);

// The question put before a restart at operation `chosen` of `ops`: what is skipped and what
// will run.
std::string RestartQuestion(int row, const std::string& program,
                            const std::vector<EntryOperation>& ops, size_t chosen);

// One row of the list the operator picks from: "line N (program line M), kind, tool T at X, Y".
std::string OperationText(const EntryOperation& op);

} // namespace kvn
