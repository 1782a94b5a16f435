/*
 * Splits a compiled program into restart points and words them for the operator. ListOperations
 * starts an operation at each drilling, edge-drilling, saw or contour G line and folds the lines
 * that follow into it, up to the next one. It then takes the tools from a toolpath read of the
 * same lines. RestartLines and RestartQuestion use those line numbers to build the line list and
 * the confirmation text for a chosen operation.
 */
#include "station/EntryOperations.h"

#include <algorithm>
#include <cstdio>

#include "toolpath/Toolpath.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

constexpr const char* kEndMark = "-END-";

// The kind of operation a compiled line starts, or nullptr for a line that starts none.
const char* OperationKind(const std::string& line) {
    const std::string t = Trim(line);
    // Lines shorter than three characters, or not beginning with G, start nothing; "G81X100" reads
    // code 81 and is a drilling.
    if (t.size() < 3 || (t[0] != 'G' && t[0] != 'g')) return nullptr;
    const int g = static_cast<int>(LeadNum(t.substr(1)));
    switch (g) {
    case 81:
        return "drilling";
    case 6:
    case 7:
    case 8:
    case 9:
        return "edge drilling";
    case 85:
    case 86:
        return "saw cut";
    case 88:
        return "contour";
    default:
        return nullptr;
    }
}

// The value of word `letter` in a compiled line (the letters are upper case there).
double WordValue(const std::string& line, char letter) {
    // The first occurrence of the letter counts; a missing word reads as 0.
    const size_t at = line.find(letter);
    return at == std::string::npos ? 0.0 : LeadNum(line.substr(at + 1));
}

std::string Mm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

int LastLine(const std::vector<std::string>& lines) {
    int last = 0;
    // This is the index of the last line before the end mark, counting from 1; with no such line
    // it is 0, and the loops over 1..last do nothing.
    for (size_t i = 1; i < lines.size() && lines[i] != kEndMark; ++i)
        last = static_cast<int>(i);
    return last;
}

} // namespace

bool IsMotionLine(const std::string& line) {
    const std::string t = Trim(line);
    return !t.empty() && (t[0] == 'G' || t[0] == 'g');
}

std::vector<EntryOperation> ListOperations(const std::vector<std::string>& compiledLines,
                                           const MachineSetup& machine, int field,
                                           const std::vector<int>& sourceLines) {
    std::vector<EntryOperation> ops;
    const int last = LastLine(compiledLines);
    for (int i = 1; i <= last; ++i) {
        const std::string& text = compiledLines[static_cast<size_t>(i)];
        const char* kind = OperationKind(text);
        if (!kind) {
            // Moves and settings after an operation's first line are part of it.
            if (!ops.empty()) ops.back().lastLine = i;
            continue;
        }
        EntryOperation op;
        op.line = op.lastLine = i;
        op.kind = kind;
        op.text = text;
        op.x = WordValue(text, 'X');
        op.y = WordValue(text, 'Y');
        // sourceLines[i-1] holds compiled line i; a shorter or empty list leaves sourceLine at 0.
        if (static_cast<size_t>(i) <= sourceLines.size())
            op.sourceLine = sourceLines[static_cast<size_t>(i) - 1];
        ops.push_back(op);
    }
    if (ops.empty()) return ops;
    // The tools as the toolpath reads them from the spindle words.
    const Toolpath path = ReadToolpath(compiledLines, machine, field);
    size_t k = 0;
    for (const ToolpathMove& mv : path.moves) {
        // k only moves forward, to the last operation starting at or before this move's line. The
        // first move with a tool fixes that operation's tool, and the line test skips moves before
        // the first operation.
        while (k + 1 < ops.size() && mv.line >= ops[k + 1].line)
            ++k;
        if (mv.line >= ops[k].line && ops[k].tool == 0 && mv.tool != 0) ops[k].tool = mv.tool;
    }
    return ops;
}

std::vector<int> RestartLines(const std::vector<std::string>& compiledLines, int line) {
    std::vector<int> out;
    const int last = LastLine(compiledLines);
    for (int i = 1; i <= last; ++i)
        if (i >= line || !IsMotionLine(compiledLines[static_cast<size_t>(i)])) out.push_back(i);
    return out;
}

std::string OperationText(const EntryOperation& op) {
    std::string t = "line " + std::to_string(op.line);
    if (op.sourceLine > 0) t += " (program line " + std::to_string(op.sourceLine) + ")";
    t += ", " + op.kind;
    if (op.tool > 0) t += ", tool " + std::to_string(op.tool);
    return t + " at X " + Mm(op.x) + " Y " + Mm(op.y);
}

std::string RestartQuestion(int row, const std::string& program,
                            const std::vector<EntryOperation>& ops, size_t chosen) {
    const EntryOperation& op = ops.at(chosen);
    const EntryOperation& lastOp = ops.back();
    std::string q = "Restart entry " + std::to_string(row) + " (" + program + ") at " +
                    OperationText(op) + "?\n\n";
    if (chosen == 0)
        q += "Skipped: nothing.\n";
    else
        q += "Skipped: " + std::to_string(chosen) + " operation" + (chosen == 1 ? "" : "s") +
             ", lines " + std::to_string(ops.front().line) + " to " + std::to_string(op.line - 1) +
             ".\n";
    const size_t run = ops.size() - chosen;
    q += "Will run: the start-up lines, then " + std::to_string(run) + " operation" +
         (run == 1 ? "" : "s") + ", lines " + std::to_string(op.line) + " to " +
         std::to_string(lastOp.lastLine) + ".";
    return q;
}

} // namespace kvn
