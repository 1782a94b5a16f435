#pragma once
// The statement scanner: every line of a part program passes through ScanLine once, in file
// order. It removes comments, protects the parameter words, evaluates the expressions after
// "=", sets the program variables, switches G151 blocks off until G152, notes the line's
// mirror words, hands hole statements to the hole collector and stores every other line in
// the statement list (or, once holes were seen, in the tail list).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "language/ProgVars.h"
#include "platform/ExprEvaluator.h"

namespace kvn {

class CompileStatusLog;

class StatementScanner {
  public:
    // Called for lines whose first G word is 81, 185, 186 or 187 and that hold an R54 word
    // followed by some text; returns true when the line was taken (then it is not stored).
    using HoleCollector =
        std::function<bool(StatementScanner& scanner, const std::string& line, int gWord)>;

    StatementScanner(ProgVars& vars, CompileStatusLog& log, bool faceSwap);

    void SetHoleCollector(HoleCollector collector) { collector_ = std::move(collector); }
    // Receives each statement of the statement list (not of the tail list) as it is scanned,
    // with its program line, in place of storing it: the compiler can take it at once.
    using StatementSink = std::function<void(std::string& statement, int lineNo)>;
    void SetStatementSink(StatementSink sink) { sink_ = std::move(sink); }
    // The program's name, for the messages that name a line.
    void SetSourceName(std::string name) { source_ = std::move(name); }
    // The number of the line being scanned (1 = the file's first line).
    int LineNumber() const { return lineNo_; }

    // One line of the program; it may rewrite the line.
    void ScanLine(std::string& line);

    // Expression value in single precision; names resolve to the program variables.
    float EvalExpr(std::string_view text) const;
    // The same reading with what went wrong: a value beyond single precision is not finite.
    ExprEvaluator::Reading ReadExpr(std::string_view text) const;
    // The value text of the first blank-separated item followed by the second item.
    std::string EvalPair(std::string_view text) const;

    // X, Y, I, J of the current line, mirrored by the line's mirror mode.
    float GetAwkValX() const;
    float GetAwkValY() const;
    float GetAwkValI() const;
    float GetAwkValJ() const;

    const std::string& CurrentLine() const { return line_; }
    int MirrorMode() const { return mirrorMode_; }
    int AltMirrorMode() const { return altMirrorMode_; } // -1 when unset
    double UnitFactor() const { return unitFactor_; }
    bool ScanState() const { return scanState_; }
    bool HolesSeen() const { return holesSeen_; }
    void SetHolesSeen() { holesSeen_ = true; }
    ProgVars& Vars() { return vars_; }
    const ProgVars& Vars() const { return vars_; }
    CompileStatusLog& Log() { return log_; }

    // Index 0 of each list is an empty entry that is never compiled. With a statement sink the
    // statement list keeps only that entry.
    std::vector<std::string>& StatementList() { return statements_; }
    std::vector<std::string>& TailList() { return tail_; }
    // The program line of each entry of the two lists (0 for entry 0).
    const std::vector<int>& StatementLines() const { return statementLines_; }
    const std::vector<int>& TailLines() const { return tailLines_; }

  private:
    // What one line's values came to: errors keep the statement from being compiled.
    struct LineFaults {
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };
    std::string RewriteValues(const std::string& line, LineFaults& faults) const;
    void NoteExprFault(const std::string& word, const ExprEvaluator::Reading& r,
                       LineFaults& faults) const;
    void CheckWords(const std::string& line, LineFaults& faults) const;
    void Report(const LineFaults& faults);
    void ReadMirrorWords(const std::string& line);
    bool ConditionHolds(const std::string& line);
    bool SetVariables(const std::string& line);

    ProgVars& vars_;
    CompileStatusLog& log_;
    bool faceSwap_;
    HoleCollector collector_;
    StatementSink sink_;
    std::string source_;
    int lineNo_ = 0;
    bool descriptionNext_ = false; // the line after the header is the description

    double unitFactor_ = 1;
    bool scanState_ = true;
    bool holesSeen_ = false;
    int mirrorMode_ = 0;
    int altMirrorMode_ = -1;
    std::string line_; // the line being scanned, as the value readers see it
    std::vector<std::string> statements_{std::string()};
    std::vector<std::string> tail_{std::string()};
    std::vector<int> statementLines_{0};
    std::vector<int> tailLines_{0};
};

} // namespace kvn
