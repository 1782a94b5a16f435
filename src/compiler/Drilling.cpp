// Drilling strokes on the five faces (G81) and the line-boring loops: rows of spindles of the
// drilling head (G183, G184) and one tool along X, Y or a line (G185, G186, G187).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "compiler/LineBorePositions.h"
#include "compiler/StatementCompiler.h"
#include "compiler/ToolWord.h"
#include "language/GCodes.h"
#include "language/Words.h"
#include "log/CompileStatusLog.h"
#include "util/Numbers.h"

namespace kvn {

namespace {

// Reads the two-character spindle number at pos, so "010305" at 2 gives 3. Past the end it gives
// 0.
int PairAt(const std::string& list, size_t pos) {
    return pos < list.size() ? RoundInt(LeadNum(std::string_view(list).substr(pos, 2))) : 0;
}

} // namespace

// Builds one stroke for the current face and sets currentTool_. A tool of the wrong kind, or a
// face with no stroke, yields an empty string, and only the top face logs a warning.
std::string StatementCompiler::DrillStroke(const ToolWord& word) {
    currentTool_ = word.tool;
    const ToolRec& t = Tool(word.tool);
    const double headDistance =
        Box(machine_.horizontal.headSize) + Box(machine_.horizontal.headClearance);
    std::string code;
    double hx = curX_, hy = curY_, depth = 0;
    switch (Face()) {
    case kTopFace: {
        if (!IsVerticalDrill(t.ToolKind)) {
            log_.Write("   WARNING: Tool #" + NumText(static_cast<double>(word.tool)) +
                       " is incorrect type for Verticle Drilling.");
            return {};
        }
        if (HasWord('F')) feed_ = Word('F') * (inchMode_ ? 0.0254 : 1.0);
        feedText_ = feed_ > 0 ? "F" + NumTextTrim(feed_) : std::string();
        return "G81" + ClearanceWord(word.tool) + PlacePoint(curX_, curY_, curZ_, word.tool) +
               feedText_ + word.text;
    }
    case kEdgeY0:
    case kEdgeYW:
        // An edge stroke also needs a tool longer than the depth, which is the current coordinate
        // along the stroke. Otherwise the stroke is empty and nothing is logged.
        if (t.ToolKind != kHorizontalDrillY ||
            !((Face() == kEdgeY0 ? t.LenPlusY() : t.LenMinusY()) > curY_))
            return {};
        // The head is placed off the panel, before the Y0 edge or beyond W_, by the head size, its
        // clearance and the tool length, divided by unitFactor_.
        hy = Face() == kEdgeY0 ? -(headDistance + t.LenPlusY()) / unitFactor_
                               : (headDistance + t.LenPlusY()) / unitFactor_ + W_;
        // Horizontal strokes along Y are not mirrored in Y.
        if (mirrorMode_ == 1)
            mirrorMode_ = 0;
        else if (mirrorMode_ == 3)
            mirrorMode_ = 2;
        code = Face() == kEdgeY0 ? "G08" : "G09";
        depth = curY_;
        break;
    case kEdgeX0:
    case kEdgeXL:
        if (t.ToolKind != kHorizontalDrillX ||
            !((Face() == kEdgeX0 ? t.LenPlusX() : t.LenMinusX()) > curX_))
            return {};
        hx = Face() == kEdgeX0 ? -(headDistance + t.LenPlusX()) / unitFactor_
                               : (headDistance + t.LenPlusX()) / unitFactor_ + L_;
        // With faceSwap_ set, modes 0 and 1 swap, while modes 2 and 3 stay as they are.
        if (faceSwap_) {
            if (mirrorMode_ == 1)
                mirrorMode_ = 0;
            else if (mirrorMode_ == 0)
                mirrorMode_ = 1;
        }
        // fieldMirrored_ swaps the two codes of the X edges.
        code = (Face() == kEdgeX0) != fieldMirrored_ ? "G06" : "G07";
        depth = curX_;
        break;
    default:
        return {};
    }
    // The H word carries the depth, the coordinate along the stroke's axis.
    return code + ClearanceWord(word.tool) + PlacePoint(hx, hy, curZ_, word.tool) + "H" +
           FormatCoord(depth) + word.text;
}

void StatementCompiler::ReadBoreWords() {
    if (HasWord('I')) I_ = Word('I');
    if (HasWord('J')) J_ = Word('J');
    if (HasWord('K')) K_ = Word('K');
    // U is read on every call, while I, J and K keep their previous values when the statement
    // omits them.
    U_ = Word('U');
}

void StatementCompiler::RowBore(bool alongX) {
    ReadBoreWords();
    std::string list = StatementSpindleList();
    const int first = PairAt(list, 0);
    const int second = PairAt(list, 2);
    // first, second and last are spindle numbers. For example, "010305" along X gives a span of
    // 4*32 = 128, a spacing of 2*32 = 64, and 192 between strokes. Along Y the span gains one more
    // 32.
    const int last = PairAt(list, list.size() >= 2 ? list.size() - 2 : 0);
    const long long span =
        IntFloor(alongX ? std::abs(last - first) * 32.0 : (std::abs(last - first) + 1) * 32.0);
    const long long spacing = IntFloor(std::abs(second - first) * 32.0);
    const long long step = span + spacing;
    // A zero step would never advance the loop.
    if (step == 0) {
        log_.Write("Linebore Pitch was Zero");
        return;
    }
    const double end = alongX ? I_ : J_;
    int count = 0;
    for (double p = alongX ? curX_ : curY_; p <= end; p += static_cast<double>(step)) {
        if (++count > kMaxLineBorePositions) {
            log_.Write(LineBoreCutOffMessage());
            break;
        }
        // When the whole row no longer fits, the list is cut to fit+1 spindles. With 100 left and
        // a spacing of 64, fit is 1 and "010305" becomes "0103". The cut list stays for the later
        // strokes.
        if (static_cast<double>(span) > end - p) {
            // Only the spindles that still fit before the end drill.
            const long long fit = spacing > 0 ? RoundInt(end - p) / spacing : 0;
            const long long keep = fit * 2 + 2;
            if (keep >= 0 && static_cast<size_t>(keep) < list.size())
                list.resize(static_cast<size_t>(keep));
        }
        (alongX ? curX_ : curY_) = RowStrokeAt(p, list, alongX);
        out_ += DrillStroke(RowToolWord(list));
        Write(std::move(out_), false);
        out_.clear();
    }
}

// Shifts p so that no spindle of the list lands before p. least is the most negative signed offset
// of a later spindle from the first. For example, sense -1 with offsets 32 and 64 past the first
// gives least -64, so the result is p + 64, or p + 64/25.4 in inch mode.
double StatementCompiler::RowStrokeAt(double p, const std::string& list, bool alongX) const {
    if (!absolute_ || Face() != kTopFace || list.size() < 2) return p;
    // +1 where the panel's axis runs with the machine's. On a mirrored field the spindles that
    // follow the first on the head lie towards the panel's start, and a stroke placed at p
    // would drill them off the panel: the first spindle moves along by as much.
    const bool mirrored = alongX ? (mirrorMode_ == 2 || mirrorMode_ == 3) != fieldMirrored_
                                 : (mirrorMode_ == 1 || mirrorMode_ == 3);
    const int sense = mirrored ? -1 : 1;
    const ToolRec& first = Tool(PairAt(list, 0));
    double least = 0;
    for (size_t i = 2; i + 1 < list.size(); i += 2) {
        const ToolRec& t = Tool(PairAt(list, i));
        least = std::min(least,
                         sense * (alongX ? t.XOffset - first.XOffset : t.YOffset - first.YOffset));
    }
    return p - least / (inchMode_ ? 25.4 : 1.0);
}

void StatementCompiler::LineBore(int g) {
    ReadBoreWords();
    // Only a pitch of exactly 0 is refused here. A negative pitch runs the positions downwards.
    if (K_ == 0) {
        log_.Write("Linebore Pitch was Zero");
        return;
    }
    const auto stroke = [this]() {
        out_ += DrillStroke(StatementToolWord());
        Write(std::move(out_), false);
        out_.clear();
    };
    bool complete;
    if (g == kGLineBoreX || g == kGLineBoreY) {
        const bool alongX = g == kGLineBoreX;
        // The far end is mirrored with altMirrorMode_, e.g. L_ - I_ along X.
        const bool mirrored = alongX ? (altMirrorMode_ == 2 || altMirrorMode_ == 3)
                                     : (altMirrorMode_ == 1 || altMirrorMode_ == 3);
        const double end = alongX ? (mirrored ? L_ - I_ : I_) : (mirrored ? W_ - J_ : J_);
        complete = ForEachLineBorePosition(alongX ? curX_ : curY_, end, K_, [&](double p) {
            (alongX ? curX_ : curY_) = p;
            stroke();
        });
    } else {
        // Along a line, the positions are distances from the start towards (I_, J_), each turned
        // into a point by the line's direction.
        const double startX = curX_, startY = curY_;
        const double angle = AngleOf(startX, startY, I_, J_);
        const double length = std::hypot(I_ - startX, J_ - startY);
        const double c = CosD(angle), s = SinD(angle);
        complete = ForEachLineBorePosition(0.0, length, K_, [&](double d) {
            curX_ = startX + d * c;
            curY_ = startY + d * s;
            stroke();
        });
    }
    if (!complete) log_.Write(LineBoreCutOffMessage());
}

} // namespace kvn
