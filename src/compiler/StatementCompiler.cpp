/*
 * Runs one compilation: Compile passes statements from index 1 to CompileStatement, which
 * upper-cases and trims each one into stmt_, clears the per-statement word memo and reads the
 * modal X, Y, Z and P words. It then dispatches the statement's G words from right to left to
 * handlers that append text to out_. Write splits that text at commas into output_ lines. Word
 * lookups are cached in memo_ and tied to a statement counter, so handlers can ask for the same
 * letter many times cheaply. Reading the T word rewrites stmt_'s commas, so that cache must be
 * dropped when it happens.
 */
#include "compiler/StatementCompiler.h"

#include "language/GCodes.h"
#include "language/Words.h"
#include "log/CompileStatusLog.h"
#include "platform/FieldSplitter.h"
#include "util/Numbers.h"
#include "util/Strings.h"
#include "util/Units.h"

namespace kvn {

// arcSwap_ is true when exactly one of these holds: the field is mirrored, or the machine origin
// is FrontRef.
StatementCompiler::StatementCompiler(const MachineSetup& machine, ProgVars& vars,
                                     CompileStatusLog& log, int field, int& routerFace)
    : machine_(machine), vars_(vars), log_(log), field_(field),
      offsetRow_(FieldInfoOf(field).offsetRow), fieldMirrored_(FieldMirrored(field)),
      faceSwap_(machine.origin.FaceSwap()), arcSwap_(fieldMirrored_ != machine.origin.FrontRef),
      routerFace_(routerFace) {
    // Every compilation's output begins with an empty line and a "P1=" line carrying the field
    // position; the source-line Compile tags both with 0.
    output_.emplace_back();
    output_.push_back("P1=" + NumText(static_cast<double>(FieldPosition(field))) + " M1");
}

std::vector<std::string> StatementCompiler::Compile(const std::vector<std::string>& statements) {
    for (size_t i = 1; i < statements.size(); ++i)
        CompileStatement(statements[i]);
    output_.push_back("-END-");
    // Moving leaves output_ empty, so a second Compile on the same object starts without the two
    // opening lines.
    return std::move(output_);
}

std::vector<std::string> StatementCompiler::Compile(const std::vector<std::string>& statements,
                                                    const std::vector<int>& sourceLines) {
    sources_.assign(output_.size(), 0);
    for (size_t i = 1; i < statements.size(); ++i) {
        CompileStatement(statements[i]);
        sources_.resize(output_.size(), i < sourceLines.size() ? sourceLines[i] : 0);
    }
    output_.push_back("-END-");
    sources_.push_back(0);
    return std::move(output_);
}

const ToolRec& StatementCompiler::Tool(int n) const {
    return ToolOf(machine_.tools, n);
}

// The presence index covers every character of stmt_, not just letters, so HasWord(',') also
// works; it is rebuilt on the first call after ForgetStatementWords.
bool StatementCompiler::HasWord(char letter) const {
    if (!memo_.indexed) {
        memo_.present.fill(false);
        for (char c : stmt_)
            memo_.present[static_cast<unsigned char>(c)] = true;
        memo_.indexed = true;
    }
    return memo_.present[static_cast<unsigned char>(letter)];
}

// value[c] is valid only while valueOf[c] equals the current statement number, so bumping that
// number drops all 256 cached values at once; valueOf starts at 0 and the number at 1, so nothing
// matches at first. An absent letter reads 0.
double StatementCompiler::Word(char letter) const {
    const auto c = static_cast<unsigned char>(letter);
    if (memo_.valueOf[c] != memo_.statement) {
        memo_.value[c] = HasWord(letter) ? WordValue(stmt_, letter) : 0.0;
        memo_.valueOf[c] = memo_.statement;
    }
    return memo_.value[c];
}

void StatementCompiler::ForgetStatementWords() {
    memo_.indexed = false;
    if (++memo_.statement == 0) { // after four billion statements: start the count again
        memo_.valueOf.fill(0);
        memo_.statement = 1;
    }
    memo_.spindleList.reset();
    memo_.toolWord.reset();
    memo_.rowToolWords.clear();
    memo_.headerFlags.reset();
}

// SpindleList turns stmt_'s commas into T, so presence and values read before that are stale. The
// memo is forgotten before spindleList is stored; in the other order the forget would erase the
// list it just made.
const std::string& StatementCompiler::StatementSpindleList() {
    if (!memo_.spindleList) {
        const bool commas = HasWord(',');
        std::string list = SpindleList(stmt_);
        if (commas) {
            // The commas became T: every word read so far may have changed.
            ForgetStatementWords();
        }
        memo_.spindleList = std::move(list);
    }
    return *memo_.spindleList;
}

ToolWord StatementCompiler::StatementToolWord() {
    if (!memo_.toolWord) {
        std::string warning;
        ToolWord word = CheckToolWord(StatementSpindleList(), machine_.tools, warning);
        memo_.toolWord.emplace(std::move(word), std::move(warning));
    }
    if (!memo_.toolWord->second.empty()) log_.Write(memo_.toolWord->second);
    return memo_.toolWord->first;
}

// The cache is keyed by list length alone, so within one statement a later list of the same length
// gets the tool word of the first.
ToolWord StatementCompiler::RowToolWord(const std::string& list) {
    auto it = memo_.rowToolWords.find(list.size());
    if (it == memo_.rowToolWords.end()) {
        // SpindleList drops the first two characters of a single packed T text, so prefixing "T01"
        // leaves the list itself. For example, "0304" becomes "T010304", which is read back as
        // "0304", with ranges expanded.
        std::string text = "T01" + list;
        std::string warning;
        ToolWord word = CheckToolWord(SpindleList(text), machine_.tools, warning);
        it = memo_.rowToolWords
                 .emplace(list.size(), std::make_pair(std::move(word), std::move(warning)))
                 .first;
    }
    if (!it->second.second.empty()) log_.Write(it->second.second);
    return it->second.first;
}
double StatementCompiler::Box(const std::string& text) const {
    return LeadNum(text);
}

// Statements that are empty, or that begin with ';', '\'' or '*', write nothing, but they still
// clear the word memo.
void StatementCompiler::CompileStatement(const std::string& statement) {
    // Upper case without blanks at either end, in the buffer of the statement before.
    const size_t first = statement.find_first_not_of(' ');
    if (first == std::string::npos) {
        stmt_.clear();
    } else {
        stmt_.assign(statement, first, statement.find_last_not_of(' ') + 1 - first);
        for (char& c : stmt_)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    ForgetStatementWords();
    if (stmt_.empty() || stmt_.front() == ';' || stmt_.front() == '\'' || stmt_.front() == '*')
        return;
    out_.clear();
    ReadModalWords();
    // compWord_ is zeroed only when the first G word is the router start. Because G words run
    // right to left, compensation words after it in the same statement are still handled before
    // RouterStart reads compWord_.
    if (GCodeOf(FirstGWord(stmt_)) == kGRouterStart) compWord_ = 0;
    // The pieces (the text after each G up to the next) are taken before any handler runs;
    // handlers read their words from stmt_, and may change it.
    pieceText_ = stmt_;
    gAt_.clear();
    for (size_t g = pieceText_.find('G'); g != std::string::npos; g = pieceText_.find('G', g + 1))
        gAt_.push_back(g);
    const std::string_view text = pieceText_;
    // Pieces run from last to first: for "G1X5G90", piece "90" is handled before piece "1X5". Each
    // piece's leading number selects its handler.
    for (size_t k = gAt_.size(); k-- > 0;) {
        const size_t end = k + 1 < gAt_.size() ? gAt_[k + 1] : text.size();
        const std::string_view piece = text.substr(gAt_[k] + 1, end - gAt_[k] - 1);
        Dispatch(LeadNum(piece), piece);
    }
    Write(std::move(out_), true);
    out_.clear();
}

// X, Y, Z and the face carry over between statements until a statement names them again. With
// faceSwap_, a P naming one Y edge selects the other. altMirrorMode_ is cleared on every
// statement, so a slash mirror word never carries over.
void StatementCompiler::ReadModalWords() {
    if (HasWord('X')) curX_ = Word('X');
    if (HasWord('Y')) curY_ = Word('Y');
    if (HasWord('Z')) curZ_ = Word('Z');
    if (HasWord('P')) {
        face_ = RoundInt(Word('P'));
        if (faceSwap_ && IsEdgeAtY(face_)) face_ = face_ == kEdgeY0 ? kEdgeYW : kEdgeY0;
    }
    altMirrorMode_ = -1;
}

// Codes that match no branch are ignored. The compensation word stores its offset from kGCompOff,
// and RouterStart writes an R word only for offsets 1 and 2.
void StatementCompiler::Dispatch(double g, std::string_view piece) {
    const int code = GCodeOf(g);
    if (code == kGLine) {
        StraightMove();
    } else if (code == kGArcClockwise || code == kGArcClockwise2 || code == kGArcClockwise3) {
        ArcMove(true);
    } else if (code == kGArcCounter || code == kGArcCounter2 || code == kGArcCounter3) {
        ArcMove(false);
    } else if (code == kGCompOff || code == kGCompLeft || code == kGCompRight) {
        compWord_ = code - kGCompOff;
    } else if (code >= kGMirrorNone && code <= kGMirrorBoth) {
        MirrorWord(code, piece);
    } else if (code == kGHeaderInch || code == kGHeaderMetric) {
        HeaderStatement();
    } else if (code == kGDrill) {
        out_ += DrillStroke(StatementToolWord());
    } else if (code == kGGrooveX || code == kGGrooveY) {
        GrooveSaw(code == kGGrooveX);
    } else if (code == kGRouterStart) {
        RouterStart();
    } else if (code == kGAbsolute) {
        absolute_ = true;
    } else if (code == kGIncremental) {
        absolute_ = false;
    } else if (code == kGRowBoreX || code == kGRowBoreY) {
        RowBore(code == kGRowBoreX);
    } else if (code == kGLineBoreX || code == kGLineBoreY || code == kGLineBoreLine) {
        LineBore(code);
    }
}

void StatementCompiler::MirrorWord(int code, std::string_view piece) {
    int c = code;
    if (faceSwap_ && Face() == kTopFace) {
        static const int swapped[] = {kGMirrorY, kGMirrorNone, kGMirrorBoth, kGMirrorX};
        c = swapped[c - kGMirrorNone];
    }
    const int mode = c - kGMirrorNone;
    // The slash form (G56/) lasts for this statement only.
    size_t i = 0;
    // The scan skips blanks and the code's digits: "56/" then sets only altMirrorMode_, while "56
    // X1" sets mirrorMode_, which lasts.
    while (i < piece.size() && piece[i] == ' ')
        ++i;
    while (i < piece.size() && ((piece[i] >= '0' && piece[i] <= '9') || piece[i] == '.'))
        ++i;
    if (i < piece.size() && piece[i] == '/')
        altMirrorMode_ = mode;
    else
        mirrorMode_ = mode;
}

void StatementCompiler::HeaderStatement() {
    if (HasWord('F')) {
        // The flags are parsed once per statement, even when several header G words share it.
        if (!memo_.headerFlags)
            memo_.headerFlags = IntFloor(LeadNum(SecondPiece(HideExponentLetters(stmt_), 'F')));
        headerFlags_ = *memo_.headerFlags;
    }
    // Small panels are dimensioned in inches, whatever G70 or G71 says.
    inchMode_ = curX_ < 150 && curY_ < 100;
    // For example, X96 Y48 gives inch mode, and the program variable S is scaled by kMmPerInch.
    if (inchMode_) {
        vars_['S'] = static_cast<float>(vars_['S'] * kMmPerInch);
        unitFactor_ = kMmPerInch;
    } else {
        unitFactor_ = 1;
    }
    L_ = curX_;
    W_ = curY_;
    T_ = curZ_;
    const HorizontalData& h = machine_.horizontal;
    // P31 takes the small-panel drill velocity when the size limit in drillVelocitySize exceeds
    // the panel area L_ times W_.
    out_ += "P31=" + (Box(h.drillVelocitySize) > L_ * W_ ? h.drillVelocitySmall : h.drillVelocity);
}

// Each comma starts a new output line, so "A,B,,C" writes "A", "B", "" and "C". One leading comma
// is dropped first, and text that is then empty writes nothing.
void StatementCompiler::Write(std::string text, bool endOfStatement) {
    if (endOfStatement && !text.empty() && text.back() == '\r') text.pop_back();
    if (!text.empty() && text.front() == ',') text.erase(0, 1);
    if (text.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            output_.push_back(text.substr(start));
            break;
        }
        output_.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace kvn
