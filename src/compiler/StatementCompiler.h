#pragma once
// The statement loop of one compilation: the modal words of each statement, then its G words
// from right to left, each handled by the handler of its number, appending controller lines
// to the output list. One object per compilation; the router face lives in the session
// because it carries over from one compilation to the next.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compiler/ToolWord.h"
#include "language/ProgVars.h"
#include "machine/Faces.h"
#include "machine/MachineSetup.h"

namespace kvn {

class CompileStatusLog;

class StatementCompiler {
  public:
    StatementCompiler(const MachineSetup& machine, ProgVars& vars, CompileStatusLog& log, int field,
                      int& routerFace);

    // Compiles statements 1 to the end (entry 0 is never compiled). The result is the output
    // list: the empty first line, the "P1=" line, the lines of the statements, "-END-".
    std::vector<std::string> Compile(const std::vector<std::string>& statements);
    // The same, noting for every output line the program line of its statement
    // (sourceLines parallel to statements; see SourceLines).
    std::vector<std::string> Compile(const std::vector<std::string>& statements,
                                     const std::vector<int>& sourceLines);
    // After Compile with source lines: the program line of each output line (0 where none).
    std::vector<int> TakeSourceLines() { return std::move(sources_); }

    // One statement, appending to the output list (for tests of single handlers).
    void CompileStatement(const std::string& statement);
    const std::vector<std::string>& Output() const { return output_; }

    // The streaming form of Compile: statements one at a time with their program lines, the
    // lines written so far taken out after each (the first take also has the opening lines),
    // and "-END-" after the last statement.
    void CompileStatement(const std::string& statement, int sourceLine) {
        sources_.resize(output_.size(), 0);
        CompileStatement(statement);
        sources_.resize(output_.size(), sourceLine);
    }
    void EndOutput() {
        sources_.resize(output_.size(), 0);
        output_.push_back("-END-");
        sources_.push_back(0);
    }
    // Hands each line written since the last take to sink(std::string&& line, int sourceLine).
    template <class Sink> void TakeOutput(Sink&& sink) {
        sources_.resize(output_.size(), 0);
        for (size_t i = 0; i < output_.size(); ++i)
            sink(std::move(output_[i]), sources_[i]);
        output_.clear();
        sources_.clear();
    }

  private:
    // Modal words and G-word dispatch.
    void ReadModalWords();
    void Dispatch(double g, std::string_view piece);
    void MirrorWord(int code, std::string_view piece);
    void HeaderStatement();
    void Write(std::string text, bool endOfStatement);

    // Coordinate writers.
    std::string PlacePoint(double x, double y, double z, int tool);
    void AppendPoint(std::string& out, double x, double y, double z, int tool);
    // The end Q of a saw cut along X or Y, placed like a coordinate of that axis.
    std::string SawEnd(bool alongX, double q, int tool);
    std::string ClearanceWord(int tool);

    // Contour moves.
    bool CanRout() const;
    void ReadFeed(bool arc);
    void StraightMove();
    void ArcMove(bool clockwise);
    // Turns I and J by the line's mirror mode and the field's mirroring.
    void MirrorIJ() {
        if (mirrorMode_ == 1 || mirrorMode_ == 3) J_ = -J_;
        if (mirrorMode_ == 2 || mirrorMode_ == 3) I_ = -I_;
        if (fieldMirrored_) I_ = -I_;
    }

    // Routing and sawing.
    void GrooveSaw(bool alongX);
    void RouterStart();

    // Drilling and line boring.
    std::string DrillStroke(const ToolWord& word);
    void ReadBoreWords();
    void RowBore(bool alongX);
    // Where the stroke of a row of spindles (list, first spindle placed) is placed so that its
    // spindles drill from position p onward on the panel.
    double RowStrokeAt(double p, const std::string& list, bool alongX) const;
    void LineBore(int g);

    const ToolRec& Tool(int n) const;
    int Face() const { return face_ == kFaceNone ? kTopFace : face_; }
    bool HasWord(char letter) const;
    double Word(char letter) const;
    // The statement's T word and spindle list, read once per statement however many G words
    // use them (the warning of the T word is repeated each time, as if it were read again).
    ToolWord StatementToolWord();
    const std::string& StatementSpindleList();
    // The tool word of a row-boring stroke: "T01" followed by a prefix of the statement's list.
    ToolWord RowToolWord(const std::string& list);
    void ForgetStatementWords();
    double Box(const std::string& text) const;

    const MachineSetup& machine_;
    ProgVars& vars_;
    CompileStatusLog& log_;
    int field_;
    int offsetRow_;
    bool fieldMirrored_;
    bool faceSwap_;
    bool arcSwap_;
    int& routerFace_;

    std::string stmt_; // the statement being compiled (T-word reading changes its commas)
    // What has been read from stmt_ so far. A statement may hold thousands of G words, and
    // each must not read the whole statement again.
    struct WordMemo {
        bool indexed = false;
        std::array<bool, 256> present{};
        // A value holds for the statement whose number stands beside it.
        std::array<double, 256> value{};
        std::array<std::uint32_t, 256> valueOf{};
        std::uint32_t statement = 1;
        std::optional<std::string> spindleList;
        std::optional<std::pair<ToolWord, std::string>> toolWord;        // with its warning
        std::map<size_t, std::pair<ToolWord, std::string>> rowToolWords; // by list length
        std::optional<long long> headerFlags;
    };
    mutable WordMemo memo_;
    std::string out_; // its output text
    // The statement as it was before any handler ran, and where its G words stand.
    std::string pieceText_;
    std::vector<size_t> gAt_;
    // The last feed word made, for the feed it was made from.
    double feedTextOf_ = 0;
    bool feedTextArc_ = false;
    std::string lastFeedText_;
    std::vector<std::string> output_;
    std::vector<int> sources_;

    double curX_ = 0, curY_ = 0, curZ_ = 0;
    int face_ = kFaceNone;
    bool absolute_ = true;
    int mirrorMode_ = 0;
    int altMirrorMode_ = -1;
    bool inchMode_ = false;
    double unitFactor_ = 1;
    double L_ = 0, W_ = 0, T_ = 0;
    long long headerFlags_ = 0;
    int lastPointTool_ = 0, lastSawXTool_ = 0, lastSawYTool_ = 0;

    int currentTool_ = 0;
    double prevX_ = 0, prevY_ = 0;
    double feed_ = 0;
    std::string feedText_;
    double I_ = 0, J_ = 0, K_ = 0, U_ = 0;
    double cornerR_ = 0, cornerX_ = 0, cornerY_ = 0, cornerE_ = 0;

    int compWord_ = 0;
    double sawQ_ = 0;
    double speed_ = 0;
    std::string speedText_;

    // Clearance words by tool, with the thickness they were made for: every stroke writes one.
    struct CachedClearance {
        bool valid = false;
        float thickness = 0;
        std::string text;
    };
    std::vector<CachedClearance> clearance_;
};

} // namespace kvn
