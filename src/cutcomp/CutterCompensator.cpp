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
#include <string_view>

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

class Pass {
  public:
    Pass(std::vector<std::string>& statements, WriterState& writerState, ContourCarry& carry,
         CompileStatusLog& log, const RadiusMessage& onMessage, std::vector<int>* sources)
        : in_(statements), writer_(writerState, out_), carry_(carry), log_(log),
          onMessage_(onMessage), inSources_(sources) {}

    void Run();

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
    void NoteSources(int source) {
        if (inSources_) outSources_.resize(out_.size(), source);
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

    std::vector<std::string>& in_;
    std::vector<std::string> out_;
    MoveWriter writer_;
    ContourCarry& carry_;
    CompileStatusLog& log_;
    const RadiusMessage& onMessage_;
    SegmentList segs_;
    LastMove last_;

    double cx_ = 0, cy_ = 0; // current point
    double sx_ = 0, sy_ = 0; // start of the previous move
    double off_ = 0;
    bool pending_ = false;
    bool passThrough_ = false;

    std::vector<int>* inSources_;
    std::vector<int> outSources_;
    int currentSource_ = 0; // of the statement being read
    int contourSource_ = 0; // of the start of the pending contour
};

void Pass::Run() {
    out_.reserve(in_.size() + in_.size() / 4 + 8);
    const size_t n = in_.size();
    for (size_t i = 1; i < n; ++i) {
        NoteSources(currentSource_);
        currentSource_ = inSources_ && i < inSources_->size() ? (*inSources_)[i] : 0;
        std::string& text = in_[i];
        if (text == "-END-" || i == n - 1) {
            if (pending_) EndContour();
            out_.push_back(std::move(text));
            break;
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
    NoteSources(currentSource_);
    in_ = std::move(out_);
    if (inSources_) *inSources_ = std::move(outSources_);
}

void Pass::StartLine(const std::string& text) {
    cx_ = Word(text, 'X');
    cy_ = Word(text, 'Y');
    off_ = Word(text, 'R');
    sx_ = cx_;
    sy_ = cy_;
    if (Compensated()) {
        contourSource_ = currentSource_;
        segs_.AddSegment(Record(kMoveContourStart, text));
        last_ = LastMove{};
        last_.Start = last_.End = PointXY{cx_, cy_};
        pending_ = true;
    } else {
        writer_.EmitMove(kMoveStartLine, cx_, cy_, 0, 0, 0, text);
        pending_ = false;
    }
}

void Pass::LineMove(const std::string& text) {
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
        segs_.AddSegment(Record(kMoveLine, text));
        last_ = LastMove{};
        last_.Kind = kMoveLine;
        last_.Start = PointXY{sx_, sy_};
        last_.End = PointXY{cx_, cy_};
    } else {
        writer_.EmitMove(kMoveLine, cx_, cy_, 0, 0, 0, text);
    }
}

void Pass::ArcMove(const std::string& text, int kind) {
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
        SegmentRec rec = Record(kind, text);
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

} // namespace

void CutterCompensator::CompensateProgram(std::vector<std::string>& statements,
                                          CompileStatusLog& log,
                                          const RadiusMessage& onRadiusMessage,
                                          std::vector<int>* sourceLines) {
    Pass(statements, state_->writer, state_->carry, log, onRadiusMessage, sourceLines).Run();
}

} // namespace kvn
