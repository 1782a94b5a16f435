#pragma once
// T words: one or several spindles of the drilling head, as a list ("T1,2,3"), a packed list
// ("T010203") or ranges ("T01-05"), and the spindle mask words the controller receives.
#include <string>

#include "machine/ToolTable.h"

namespace kvn {

class CompileStatusLog;

// The spindle list of a T word: two-digit numbers in the order given. Every "," of the
// statement becomes "T" (the statement keeps that change).
std::string SpindleList(std::string& statement);

// The mask words "A", "B", "C", "D" (tools 1-24, 25-48, 49-72, 73-96) of a spindle list,
// each only when its value is not 0.
std::string SpindleMask(const std::string& list);

struct ToolWord {
    std::string text; // mask words
    int tool = 0;     // first spindle; 0 when it is not on the machine or not used
};

// Reads the T word in mask mode and checks the tool against the table, writing the warnings
// to the log.
ToolWord ReadToolWord(std::string& statement, const ToolTable& tools, CompileStatusLog& log);
// The tool word of a spindle list; the warning, if any, goes to warning instead of a log, so
// that a caller can keep the result and repeat the warning.
ToolWord CheckToolWord(const std::string& list, const ToolTable& tools, std::string& warning);

} // namespace kvn
