// The compensation pass: copies the compiled statements, collecting the moves of each routed
// contour that carries an offset and replacing them by the path of the tool centre; moves
// outside such contours are rewritten in the writer's own form.
#include "cutcomp/CutterCompensator.h"

#include "cutcomp/MoveWriter.h"
#include "cutcomp/OffsetContour.h"
#include "cutcomp/SegmentList.h"
#include "log/CompileStatusLog.h"
#include "util/Numbers.h"

#include <cmath>
#include <deque>
#include <string_view>
#include <utility>

namespace kvn {

// What outlives one program: the writer's last point, radius and heading, and the previous-
// move values of the offset construction.
struct CutterCompensator::State {
    WriterState writer;
    ContourCarry carry;
};

CutterCompensator::CutterCompensator() : state_(std::make_unique<State>()) {}
CutterCompensator::~CutterCompensator() = default;

namespace {

// The value of word `letter`: the leading number of the text between its first and second
// occurrence (field 2 of the statement split at the letter); 0 when there is none.
double Word(std::string_view text, char letter) {
    const size_t a = text.find(letter);
    if (a == std::string_view::npos) return 0;
    const size_t b = text.find(letter, a + 1);
    std::string_view field = text.substr(a + 1, b == std::string_view::npos ? b : b - a - 1);
    // The reading stops at the next word letter anyway; handing over only the number keeps
    // it cheap. Exponent letters stay, and a hex or octal number keeps its whole field.
    if (field.find('&') == std::string_view::npos) {
        for (size_t i = 0; i < field.size(); ++i) {
            const char c = field[i];
            const bool letterChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (letterChar && c != 'E' && c != 'e' && c != 'D' && c != 'd') {
                field = field.substr(0, i);
                break;
            }
        }
    }
    return LeadNum(field);
}

enum class Class { Line, ArcG2, ArcG3, Start, PassThroughStart, Other };

// The G word is compared as the controller dialect's single-precision value.
Class ClassOf(std::string_view text) {
    const double word = Word(text, 'G');
    if (!(std::fabs(word) < 1e30)) return Class::Other; // out of single range
    const float g = static_cast<float>(word);
    if (g == 1.0f) return Class::Line;
    if (g == 2.0f) return Class::ArcG2;
    if (g == 3.0f) return Class::ArcG3;
    if (g == 88.0f) return Class::Start;
    if (g == 88.1f || g == 88.2f || g == 88.3f || g == 88.4f) return Class::PassThroughStart;
    return Class::Other;
}

} // namespace

class CompensationPass {
  public:
    CompensationPass(WriterState& writerState, ContourCarry& carry, CompileStatusLog& log,
                     const RadiusMessage& onMessage, CutterCompensator::LineSink sink)
        : writer_(writerState, out_), carry_(carry), log_(log), onMessage_(onMessage),
          sink_(std::move(sink)) {}

    void Feed(std::string&& text, int source, bool last);
    void Finish() {
        NoteSources(currentSource_);
        Flush(true);
    }

  private:
    void StartLine(const std::string& text);
    void LineMove(const std::string& text);
    void ArcMove(const std::string& text, int kind);
    void EndContour() {
        NoteSources(currentSource_);
        OffsetContour(segs_, last_, writer_, carry_, onMessage_);
        NoteSources(contourSource_);
    }
    // The lines written since the last note come from the statement with this source line.
    void NoteSources(int source) { outSources_.resize(out_.size(), source); }
    // Hands on the lines written so far; the last one stays unless all go, since the next
    // move may still mark it.
    void Flush(bool all);
    // The statement kept for as long as the contour under way refers to it.
    const std::string& Hold(std::string&& text) {
        held_.push_back(std::move(text));
        return held_.back();
    }
    bool Compensated() const { return std::fabs(off_) > 0.1; }
    // A collected move ending at the current point, with the contour's offset.
    SegmentRec Record(int kind, const std::string& text) const {
        SegmentRec rec;
        rec.Kind = static_cast<std::int16_t>(kind);
        rec.Offset = off_;
        rec.X = cx_;
        rec.Y = cy_;
        rec.Text = text;
        return rec;
    }

    std::vector<std::string> out_; // written, not yet handed on
    std::vector<int> outSources_;
    MoveWriter writer_;
    ContourCarry& carry_;
    CompileStatusLog& log_;
    const RadiusMessage& onMessage_;
    CutterCompensator::LineSink sink_;
    SegmentList segs_;
    std::deque<std::string> held_; // the texts segs_ points into
    LastMove last_;

    double cx_ = 0, cy_ = 0; // current point
    double sx_ = 0, sy_ = 0; // start of the previous move
    double off_ = 0;
    bool pending_ = false;
    bool passThrough_ = false;
    bool ended_ = false;

    int currentSource_ = 0; // of the statement being read
    int contourSource_ = 0; // of the start of the pending contour
};

void CompensationPass::Flush(bool all) {
    if (out_.empty()) return;
    const size_t n = all ? out_.size() : out_.size() - 1;
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i)
        sink_(std::move(out_[i]), outSources_[i]);
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(n));
    outSources_.erase(outSources_.begin(), outSources_.begin() + static_cast<std::ptrdiff_t>(n));
}

void CompensationPass::Feed(std::string&& text, int source, bool last) {
    if (ended_) return;
    NoteSources(currentSource_);
    Flush(false);
    currentSource_ = source;
    if (text == "-END-" || last) {
        if (pending_) EndContour();
        out_.push_back(std::move(text));
        ended_ = true;
        return;
    }
    const Class cls = ClassOf(text);
    switch (cls) {
    case Class::PassThroughStart:
        // A pending contour stays pending; its moves are written when it ends.
        passThrough_ = true;
        out_.push_back(std::move(text));
        break;
    case Class::Start:
        passThrough_ = false;
        if (pending_) EndContour();
        StartLine(text);
        break;
    case Class::Other:
        if (pending_) EndContour();
        pending_ = false;
        out_.push_back(std::move(text));
        break;
    case Class::Line:
        if (passThrough_)
            out_.push_back(std::move(text));
        else
            LineMove(text);
        break;
    case Class::ArcG2:
    case Class::ArcG3:
        // Written G3 is the clockwise kind 2, written G2 the counter-clockwise kind 3.
        if (passThrough_)
            out_.push_back(std::move(text));
        else
            ArcMove(text, cls == Class::ArcG3 ? kMoveArcClockwise : kMoveArcCounter);
        break;
    }
}

void CompensationPass::StartLine(const std::string& text) {
    cx_ = Word(text, 'X');
    cy_ = Word(text, 'Y');
    off_ = Word(text, 'R');
    sx_ = cx_;
    sy_ = cy_;
    if (Compensated()) {
        contourSource_ = currentSource_;
        held_.clear(); // the start record empties the list
        segs_.AddSegment(Record(kMoveContourStart, Hold(std::string(text))));
        last_ = LastMove{};
        last_.Start = last_.End = PointXY{cx_, cy_};
        pending_ = true;
    } else {
        writer_.EmitMove(kMoveStartLine, cx_, cy_, 0, 0, 0, text);
        pending_ = false;
    }
}

void CompensationPass::LineMove(const std::string& text) {
    const double tx = Word(text, 'X');
    const double ty = Word(text, 'Y');
    // Back to the start of the previous move: it would only run back over it.
    if (tx == sx_ && ty == sy_) return;
    sx_ = cx_;
    sy_ = cy_;
    cx_ = tx;
    cy_ = ty;
    if (Compensated()) {
        if (!pending_) return; // the contour was ended by another statement
        segs_.AddSegment(Record(kMoveLine, Hold(std::string(text))));
        last_ = LastMove{};
        last_.Kind = kMoveLine;
        last_.Start = PointXY{sx_, sy_};
        last_.End = PointXY{cx_, cy_};
    } else {
        writer_.EmitMove(kMoveLine, cx_, cy_, 0, 0, 0, text);
    }
}

void CompensationPass::ArcMove(const std::string& text, int kind) {
    double r = Word(text, 'R');
    PointXY centre{kCentreNotGiven, kCentreNotGiven};
    if (r == 0) {
        const double i = Word(text, 'I');
        const double j = Word(text, 'J');
        r = std::sqrt(i * i + j * j);
        centre = PointXY{cx_ + i, cy_ + j};
    }
    const PointXY from{cx_, cy_};
    const PointXY to{Word(text, 'X'), Word(text, 'Y')};
    const bool used = !Compensated() || pending_;
    // A radius alone fixes no arc from a point back to itself: report it and leave it out.
    if (used && centre.X == kCentreNotGiven && DistRounded(from, to) == 0) {
        log_.Write("   WARNING: Arc ends where it starts and gives only a radius, skipped: " +
                   text);
        return;
    }
    sx_ = cx_;
    sy_ = cy_;
    cx_ = to.X;
    cy_ = to.Y;
    if (Compensated()) {
        if (!pending_) return;
        SegmentRec rec = Record(kind, Hold(std::string(text)));
        rec.CentreX = centre.X;
        rec.CentreY = centre.Y;
        rec.Radius = r;
        segs_.AddSegment(rec);
        last_.Kind = kind;
        last_.Start = from;
        last_.End = to;
        last_.Radius = r;
        last_.Centre = centre;
        return;
    }
    if (centre.X == kCentreNotGiven)
        centre = ArcCentre(from, to, r, SenseOf(kind), onMessage_).Centre;
    writer_.EmitMove(kind, cx_, cy_, centre.X, centre.Y, r, text);
}

void CutterCompensator::CompensateProgram(std::vector<std::string>& statements,
                                          CompileStatusLog& log,
                                          const RadiusMessage& onRadiusMessage,
                                          std::vector<int>* sourceLines) {
    std::vector<std::string> out;
    out.reserve(statements.size() + statements.size() / 4 + 8);
    std::vector<int> sources;
    {
        Stream stream(*this, log, onRadiusMessage, [&](std::string&& line, int source) {
            out.push_back(std::move(line));
            if (sourceLines) sources.push_back(source);
        });
        const size_t n = statements.size();
        for (size_t i = 1; i < n; ++i) {
            const int source = sourceLines && i < sourceLines->size() ? (*sourceLines)[i] : 0;
            stream.Feed(std::move(statements[i]), source, i == n - 1);
        }
        stream.Finish();
    }
    statements = std::move(out);
    if (sourceLines) *sourceLines = std::move(sources);
}

CutterCompensator::Stream::Stream(CutterCompensator& owner, CompileStatusLog& log,
                                  const RadiusMessage& onRadiusMessage, LineSink sink)
    : pass_(std::make_unique<CompensationPass>(owner.state_->writer, owner.state_->carry, log,
                                               onRadiusMessage, std::move(sink))) {}

CutterCompensator::Stream::~Stream() = default;

void CutterCompensator::Stream::Feed(std::string&& line, int sourceLine, bool last) {
    pass_->Feed(std::move(line), sourceLine, last);
}

void CutterCompensator::Stream::Finish() {
    pass_->Finish();
}

void CutterCompensator::Save() {
    saved_ = std::make_unique<State>(*state_);
}

void CutterCompensator::Restore() {
    if (saved_) *state_ = *saved_;
}

} // namespace kvn
