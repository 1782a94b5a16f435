#include "language/StatementScanner.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "language/GCodes.h"
#include "language/Words.h"
#include "log/CompileStatusLog.h"
#include "platform/ExprEvaluator.h"
#include "platform/FieldSplitter.h"
#include "util/Numbers.h"
#include "util/Strings.h"
#include "util/Units.h"

namespace kvn {

namespace {

// Operators of G151, selected by the R50, R51 and R52 values.
constexpr std::array<const char*, 8> kCondOps = {" & ", " | ", "<", ">", "=", "<=", ">=", "<>"};

void ProtectParameterWords(std::string& line) {
    if (line.find('=') == std::string::npos) return;
    ReplaceAll(line, "R50=", std::string(1, kMarkR50));
    ReplaceAll(line, "R51=", std::string(1, kMarkR51));
    ReplaceAll(line, "R52=", std::string(1, kMarkR52));
    ReplaceAll(line, "R54=", std::string(1, kMarkR54));
}

// Blanks at both ends removed without a new string.
void TrimInPlace(std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) {
        s.clear();
        return;
    }
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, a);
}

// The line as the author wrote it, for messages.
std::string ShownLine(std::string_view line) {
    return ShownWords(line);
}

// A word as a message shows it: long expressions are cut short.
std::string ShownWord(std::string_view word) {
    std::string s = ShownWords(word);
    if (s.size() > 40) s = s.substr(0, 36) + "...";
    return s;
}

// The blank-separated items of a value text, as EvalPair reads them.
std::vector<std::string_view> Items(std::string_view text) {
    std::vector<std::string_view> items;
    size_t a = text.find_first_not_of(' ');
    while (a != std::string_view::npos) {
        const size_t b = text.find(' ', a);
        items.push_back(
            text.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
        a = b == std::string_view::npos ? b : text.find_first_not_of(' ', b);
    }
    return items;
}

std::string ValueText(double v) {
    return Trim(NumText(v));
}

// Nothing on the machine measures more than this; a larger number is a slip of the pen.
constexpr double kLargestMillimetres = 1e6;

// strtod's reading of the number at j. The plain decimal form ([sign] digits [. digits], no
// exponent, hex or special value after it) is read with from_chars, which rounds the same.
double CNumber(const std::string& line, size_t j) {
    size_t k = j;
    if (k < line.size() && (line[k] == '+' || line[k] == '-')) ++k;
    const size_t first = line[j] == '+' ? j + 1 : j;
    size_t digits = 0;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9')
        ++k, ++digits;
    if (k < line.size() && line[k] == '.') {
        ++k;
        while (k < line.size() && line[k] >= '0' && line[k] <= '9')
            ++k, ++digits;
    }
    const bool plain =
        digits > 0 && digits < 300 &&
        (k >= line.size() || std::strchr("eExXpPiInN", line[k]) == nullptr || line[k] == '\0');
    if (plain) {
        double v = 0;
        const auto res = std::from_chars(line.data() + first, line.data() + k, v);
        if (res.ec == std::errc() && res.ptr == line.data() + k) return v;
    }
    return std::strtod(line.c_str() + j, nullptr);
}

// True when a word of the line holds a number whose size is beyond any the machine can use.
bool HoldsHugeNumber(const std::string& line, double unitFactor) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (!IsUpperLetter(line[i]) && !IsMarker(line[i])) continue;
        // A T word is a list of two-digit spindle numbers, not a size: T0101-05 is no slip.
        if (line[i] == 'T') continue;
        size_t j = i + 1;
        while (j < line.size() && line[j] == ' ')
            ++j;
        if (j >= line.size()) break;
        const char c = line[j];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) continue;
        const double v = CNumber(line, j);
        if (!(std::abs(v * unitFactor) <= kLargestMillimetres)) return true;
    }
    return false;
}

int MarkerValue(std::string_view line, char marker) {
    return RoundInt(LeadNum(SecondPiece(line, marker)));
}

} // namespace

StatementScanner::StatementScanner(ProgVars& vars, CompileStatusLog& log, bool faceSwap)
    : vars_(vars), log_(log), faceSwap_(faceSwap) {}

float StatementScanner::EvalExpr(std::string_view text) const {
    return static_cast<float>(ReadExpr(text).value);
}

ExprEvaluator::Reading StatementScanner::ReadExpr(std::string_view text) const {
    std::string s = HideExponentLetters(Trim(text));
    std::string_view expr = s;
    if (!expr.empty() && expr.front() == '=') expr.remove_prefix(1);
    const auto lookup = [this](std::string_view name) -> std::optional<double> {
        if (name.empty()) return std::nullopt;
        char c = name.front();
        if (c == kPrivateD) return vars_['D'];
        if (c == kPrivateE) return vars_['E'];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'S') return vars_[c];
        return std::nullopt;
    };
    ExprEvaluator::Reading r = ExprEvaluator::Read(expr, lookup);
    // Program values are single precision: a value beyond it overflows as surely as 10^400.
    if (r.fault == ExprEvaluator::Fault::None && !std::isfinite(static_cast<float>(r.value))) {
        r.fault = ExprEvaluator::Fault::NotFinite;
        r.value = 0;
    }
    return r;
}

void StatementScanner::NoteExprFault(const std::string& word, const ExprEvaluator::Reading& r,
                                     LineFaults& faults) const {
    switch (r.fault) {
    case ExprEvaluator::Fault::NotFinite:
        faults.errors.push_back(ShownWord(word) + " is not a finite number");
        break;
    case ExprEvaluator::Fault::TooDeep:
        faults.errors.push_back(ShownWord(word) + " nests deeper than" +
                                NumText(static_cast<double>(ExprEvaluator::kMaxDepth)) + " levels");
        break;
    case ExprEvaluator::Fault::None:
        break;
    }
}

std::string StatementScanner::RewriteValues(const std::string& line, LineFaults& faults) const {
    const size_t eq = line.find('=');
    std::string first = line.substr(0, eq);
    if (!first.empty() && first.front() == '!') first = "G150() " + first.substr(1);
    std::string rewritten = first;
    if (first.empty() || eq == std::string::npos) return rewritten;
    FieldSplitter pieces(line, "=");
    for (int k = 2; k <= pieces.Count(); ++k) {
        const std::string_view piece = pieces.Field(k);
        rewritten += EvalPair(piece);
        // What the author will not see in the compiled line: a failed value, a value text read
        // only in part, words that EvalPair drops after the one it keeps.
        const std::string before = TrimRight(pieces.Field(k - 1));
        const auto items = Items(piece);
        const std::string_view expr = items.empty() ? std::string_view() : items[0];
        const std::string word = (before.empty() ? std::string() : std::string(1, before.back())) +
                                 "=" + std::string(expr);
        const ExprEvaluator::Reading r = ReadExpr(expr);
        NoteExprFault(word, r, faults);
        if (r.fault == ExprEvaluator::Fault::None && !r.whole)
            faults.warnings.push_back(ShownWord(word) + " is not wholly an expression, read as " +
                                      ValueText(static_cast<float>(r.value)));
        if (items.size() > 2) {
            std::string dropped;
            for (size_t i = 2; i < items.size(); ++i)
                dropped += (i > 2 ? " " : "") + std::string(items[i]);
            faults.warnings.push_back(
                ShownWord(word + " " + std::string(items[1]) + " " + dropped) +
                ": only one word after a value is kept, " + ShownWord(dropped) + " dropped");
        }
    }
    return rewritten;
}

void StatementScanner::CheckWords(const std::string& line, LineFaults& faults) const {
    for (const WordProblem& p : CheckNumberWords(line)) {
        if (p.kind == WordProblem::NotFinite)
            faults.errors.push_back(ShownWord(p.word) + " is not a finite number");
        else
            faults.warnings.push_back(ShownWord(p.word) + " is not wholly a number, read as " +
                                      ValueText(p.readAs));
    }
}

void StatementScanner::Report(const LineFaults& faults) {
    if (faults.errors.empty() && faults.warnings.empty()) return;
    const std::string where = (source_.empty() ? std::string() : source_ + " ") + "line" +
                              NumText(static_cast<double>(lineNo_)) + ": ";
    for (const std::string& e : faults.errors)
        log_.Write("   ERROR: " + where + e + "; statement not compiled");
    for (const std::string& w : faults.warnings)
        log_.Write("   WARNING: " + where + w);
    if (!faults.errors.empty()) log_.Write("RED");
}

std::string StatementScanner::EvalPair(std::string_view text) const {
    // Items are separated by blanks; a run of blanks counts as one separator.
    size_t a = text.find_first_not_of(' ');
    std::string_view first, second;
    if (a != std::string_view::npos) {
        size_t b = text.find(' ', a);
        first = text.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a);
        if (b != std::string_view::npos) {
            size_t c = text.find_first_not_of(' ', b);
            if (c != std::string_view::npos) {
                size_t d = text.find(' ', c);
                second =
                    text.substr(c, d == std::string_view::npos ? std::string_view::npos : d - c);
            }
        }
    }
    return NumText(EvalExpr(first)) + std::string(second);
}

float StatementScanner::GetAwkValX() const {
    float v = static_cast<float>(WordValue(line_, 'X'));
    if (mirrorMode_ == 2 || mirrorMode_ == 3) v = vars_['L'] - v;
    return v;
}

float StatementScanner::GetAwkValY() const {
    float v = static_cast<float>(WordValue(line_, 'Y'));
    if (mirrorMode_ == 1 || mirrorMode_ == 3) v = vars_['H'] - v;
    return v;
}

float StatementScanner::GetAwkValI() const {
    float v = static_cast<float>(WordValue(line_, 'I'));
    if (mirrorMode_ == 2 || mirrorMode_ == 3) v = vars_['L'] - v;
    return v;
}

float StatementScanner::GetAwkValJ() const {
    float v = static_cast<float>(WordValue(line_, 'J'));
    if (mirrorMode_ == 1 || mirrorMode_ == 3) v = vars_['H'] - v;
    return v;
}

void StatementScanner::ReadMirrorWords(const std::string& line) {
    // The text after each G up to the next, from the last to the first.
    const std::string_view text = line;
    size_t end = text.size();
    for (size_t g = text.rfind('G'); g != std::string_view::npos;
         end = g, g = g == 0 ? std::string_view::npos : text.rfind('G', g - 1)) {
        const std::string_view piece = text.substr(g + 1, end - g - 1);
        double code = LeadNum(piece);
        if (faceSwap_) {
            if (code == 54)
                code = 55;
            else if (code == 55)
                code = 54;
            else if (code == 56)
                code = 57;
            else if (code == 57)
                code = 56;
        }
        if (code != 54 && code != 55 && code != 56 && code != 57) continue;
        const int mode = static_cast<int>(code) - 54;
        const std::string trimmed = TrimRight(piece);
        if (!trimmed.empty() && trimmed.back() == '/')
            altMirrorMode_ = mode;
        else
            mirrorMode_ = mode;
    }
}

bool StatementScanner::ConditionHolds(const std::string& line) {
    const int r50 = MarkerValue(line, kMarkR50);
    const int r52 = MarkerValue(line, kMarkR52);
    const bool hasR51 = HasLetter(line, kMarkR51);
    const int r51 = hasR51 ? MarkerValue(line, kMarkR51) : 0;
    const bool inRange =
        r50 >= -2 && r50 <= 5 && (!hasR51 || (r51 >= 0 && r51 <= 7 && r52 >= -2 && r52 <= 5));
    if (!inRange) {
        // No operator is selected: the block is skipped, and the author is told which line.
        log_.Write("   Condition operator out of range, block skipped: " + ShownLine(line));
        return false;
    }
    std::string cond =
        NumText(GetAwkValX()) + kCondOps[static_cast<size_t>(r50 + 2)] + NumText(GetAwkValY());
    if (hasR51) {
        cond += kCondOps[static_cast<size_t>(r51)];
        cond += NumText(GetAwkValI());
        cond += kCondOps[static_cast<size_t>(r52 + 2)];
        cond += NumText(GetAwkValJ());
    }
    return EvalExpr(cond) != 0;
}

bool StatementScanner::SetVariables(const std::string& line) {
    std::string_view rest = line;
    const size_t close = rest.find(')');
    if (close != std::string_view::npos) rest.remove_prefix(close + 1);
    const size_t start = rest.find_first_not_of(' ');
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
    // In order, each value seeing the ones before it; a statement with a value that fails sets
    // none of them.
    const ProgVars before = vars_;
    LineFaults faults;
    for (char letter = 'A'; letter <= 'I'; ++letter) {
        const std::string_view value = SecondPiece(rest, letter);
        if (value.empty()) continue;
        const ExprEvaluator::Reading r = ReadExpr(value);
        NoteExprFault(std::string(1, letter) + Trim(value), r, faults);
        vars_[letter] = static_cast<float>(r.value);
    }
    if (!faults.errors.empty()) {
        vars_ = before;
        Report(faults);
        return false;
    }
    return true;
}

void StatementScanner::ScanLine(std::string& line) {
    ++lineNo_;
    // 1, 2: comments.
    const size_t semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    TrimInPlace(line);
    if (!line.empty() && line.front() == '*') line.clear();

    // 3: parameter words.
    ProtectParameterWords(line);

    // 4, 5: the "!" shorthand and the values after "=".
    LineFaults faults;
    // Without "=" or "!" the rewrite would give the line back as it is.
    if (!StartsWith(line, "G150") &&
        ((!line.empty() && line.front() == '!') || line.find('=') != std::string::npos))
        line = RewriteValues(line, faults);

    // 6: this line's mirror modes.
    mirrorMode_ = 0;
    altMirrorMode_ = -1;
    line_ = line;

    const int gWord = GCodeOf(FirstGWord(line));
    bool store = true;
    if (scanState_) {
        // The line after the header is the description, free text, unless the program has
        // none and starts with its statements at once.
        bool description = false;
        if (descriptionNext_ && !line.empty()) {
            descriptionNext_ = false;
            description = line.front() != 'G' && line.front() != 'g';
        }
        if (!line.empty() && line.front() == '\'') {
            faults = {}; // never compiled: its values do not matter
        } else if (!description && gWord != kGSetVariables) {
            CheckWords(line, faults);
        }
        Report(faults);
        if (faults.errors.empty() && HoldsHugeNumber(line, unitFactor_))
            log_.Write("   WARNING: Number beyond 1000000 mm in: " + ShownLine(line));
        ReadMirrorWords(line);
        if (!faults.errors.empty()) {
            // A value that is no number: nothing of the statement reaches the machine, and a
            // condition that cannot be read skips its block.
            store = false;
            if (gWord == kGCondition) scanState_ = false;
        } else if (gWord == kGHeaderInch || gWord == kGHeaderMetric) {
            if (gWord == kGHeaderInch) unitFactor_ = kMmPerInch;
            vars_['L'] = static_cast<float>(WordValue(line, 'X'));
            vars_['H'] = static_cast<float>(WordValue(line, 'Y'));
            vars_['S'] = static_cast<float>(WordValue(line, 'Z'));
            holesSeen_ = false;
            descriptionNext_ = true;
        } else if (gWord == kGSetVariables) {
            store = SetVariables(line);
        } else if (gWord == kGCondition) {
            scanState_ = ConditionHolds(line);
            store = scanState_;
        } else if (gWord == kGDrill || gWord == kGLineBoreX || gWord == kGLineBoreY ||
                   gWord == kGLineBoreLine) {
            const size_t mark = line.find(kMarkR54);
            if (mark != std::string::npos && mark + 1 < line.size() && collector_ &&
                collector_(*this, line, gWord))
                store = false;
        }
    }

    // 8: store.
    if (store && scanState_ && !line.empty()) {
        if (sink_ && !holesSeen_) {
            sink_(line, lineNo_);
        } else {
            (holesSeen_ ? tail_ : statements_).push_back(line);
            (holesSeen_ ? tailLines_ : statementLines_).push_back(lineNo_);
        }
    }

    // 9: G152 ends a skipped block.
    if (gWord == kGEndCondition) scanState_ = true;
}

} // namespace kvn
