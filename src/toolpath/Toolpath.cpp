#include "toolpath/Toolpath.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "compiler/CompiledFile.h"
#include "language/ProgramHeader.h"
#include "machine/Fields.h"
#include "toolpath/TravelCheck.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Units.h"

namespace kvn {
namespace {

// A full turn in radians, used to bring an arc's sweep into (0, 2π] give or take 1e-9.
constexpr double kTwoPi = 6.283185307179586;

// The words of one compiled line: a letter, optional blanks, a plain decimal number. The
// numbers are read by hand because a mask word after an F ("F3000D4") is no exponent.
struct Words {
    // Indexed by letter minus 'A'; a slot stays 0 unless `has` is set for it.
    double value[26] = {};
    bool has[26] = {};

    // Each uppercase letter starts a word; blanks after it are skipped, then an optional sign and
    // a run of digits and points. Lowercase letters and other characters are passed over, so "G81
    // X12.5 Y-3" gives G 81, X 12.5 and Y -3.
    explicit Words(std::string_view s) {
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c < 'A' || c > 'Z') {
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < s.size() && s[j] == ' ')
                ++j;
            const size_t start = j;
            if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
            bool digits = false;
            while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) {
                // Only a real digit makes a number, so "X." or "X-" leaves X without a value.
                digits = digits || s[j] != '.';
                ++j;
            }
            // The first occurrence of a letter counts, as the compiler reads its own words.
            if (digits && !has[c - 'A']) {
                has[c - 'A'] = true;
                // from_chars takes no plus sign; the scanned text is a sign, digits and points.
                const size_t from = s[start] == '+' ? start + 1 : start;
                double v = 0;
                std::from_chars(s.data() + from, s.data() + j, v);
                value[c - 'A'] = v;
            }
            // With no number after a letter, scanning resumes right after it, so in "XY5" only Y
            // gets a value.
            i = digits ? j : i + 1;
        }
    }
    bool Has(char c) const { return has[c - 'A']; }
    // Gives 0 for an absent letter, so callers test Has where 0 would be a wrong default.
    double operator[](char c) const { return value[c - 'A']; }
};

// The leading number of a machine-data text, used for the horizontal head's size and clearance.
double Box(const std::string& text) {
    return LeadNum(text);
}

// Lines must be fed in file order: position, feed, clearance, P31 and the selection are all
// carried over from earlier lines.
class Reader {
  public:
    Reader(const MachineSetup& machine, const MoveSink& sink, const std::vector<int>* sourceLines)
        : m_(machine), sink_(sink), sourceLines_(sourceLines) {}

    void Line(int number, std::string_view text) {
        line_ = number;
        // Entry number - 1 of the source map; 0 when there is no map or the line lies beyond it.
        sourceLine_ =
            sourceLines_ && number >= 1 && static_cast<size_t>(number) <= sourceLines_->size()
                ? (*sourceLines_)[static_cast<size_t>(number) - 1]
                : 0;
        if (text.empty() || text == "-END-") return;
        // P31 sets the velocity that later horizontal strokes use; the line itself makes no move.
        if (text.substr(0, 4) == "P31=") {
            p31_ = LeadNum(text.substr(4));
            return;
        }
        // Apart from P31, only lines starting with G make moves.
        if (text[0] != 'G') return;
        const Words w(text);
        const double g = w['G'];
        // The 1e-9 keeps a G value read just under an integer from dropping to the one below;
        // G88.2 gives 88, its fraction being read again by RouteStart.
        const int code = static_cast<int>(std::floor(g + 1e-9));
        // Feed is modal: only a positive F replaces it, so F0 keeps the feed from before.
        if (w.Has('F') && w['F'] > 0) feed_ = w['F'];
        // Any other G code makes no move and leaves the position as it is.
        switch (code) {
        case 1:
            Straight(w);
            break;
        case 2:
        case 3:
            ArcTo(w, code == 2);
            break;
        case 81:
            Drill(w, text);
            break;
        case 85:
        case 86:
            Saw(w, text, code == 85);
            break;
        case 88:
            RouteStart(w, text);
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            HorizontalStroke(w, text, code);
            break;
        default:
            break;
        }
    }

  private:
    // Every move starts as a zero-length move at the current position, stamped with tool, face and
    // lines; callers then set `to` and the kind's fields.
    ToolpathMove Base(MoveKind kind) const {
        ToolpathMove mv;
        mv.kind = kind;
        mv.from = pos_;
        mv.to = pos_;
        mv.tool = tool_;
        // The whole selection only where it matters: a large file has millions of moves.
        if (kind == MoveKind::ToolChange || kind == MoveKind::DrillStroke ||
            kind == MoveKind::HorizontalStroke || kind == MoveKind::SawCut)
            mv.spindles = spindles_;
        mv.face = face_;
        mv.line = line_;
        mv.sourceLine = sourceLine_;
        return mv;
    }
    // Advancing pos_ to the move's end makes the next move start there. Drill and HorizontalStroke
    // bypass this because a stroke's `to` is its bottom, not where the head stays.
    void Push(ToolpathMove mv) {
        pos_ = mv.to;
        sink_(mv);
    }
    // An axis not written on the line keeps its current coordinate.
    Point3 Target(const Words& w) const {
        Point3 p = pos_;
        if (w.Has('X')) p.x = w['X'];
        if (w.Has('Y')) p.y = w['Y'];
        if (w.Has('Z')) p.z = w['Z'];
        return p;
    }

    // A line that selects spindles: a tool change when the selection differs.
    void Select(std::string_view text, int face) {
        // The face is taken even when the mask is empty; an empty mask keeps the earlier spindles
        // and tool. The tool is the lowest spindle, as SpindlesOfMask yields them in increasing
        // order.
        std::vector<int> s = SpindlesOfMask(text);
        face_ = face;
        if (s.empty() || s == spindles_) return;
        spindles_ = std::move(s);
        tool_ = spindles_.front();
        ToolpathMove mv = Base(MoveKind::ToolChange);
        Push(std::move(mv));
    }

    void RapidTo(Point3 p) {
        // Zero-length rapids are dropped; the comparison is exact.
        if (p.x == pos_.x && p.y == pos_.y && p.z == pos_.z) return;
        ToolpathMove mv = Base(MoveKind::Rapid);
        mv.to = p;
        Push(std::move(mv));
    }
    // Up to the clearance plane, then across in X and Y.
    void Approach(const Words& w, double x, double y) {
        // Without U the plane from an earlier line stays and Z is not moved before crossing.
        if (w.Has('U')) {
            clearance_ = w['U'];
            RapidTo({pos_.x, pos_.y, clearance_});
        }
        RapidTo({x, y, pos_.z});
    }

    void Straight(const Words& w) {
        ToolpathMove mv = Base(MoveKind::Feed);
        mv.to = Target(w);
        mv.feed = feed_;
        Push(std::move(mv));
    }

    void ArcTo(const Words& w, bool g2) {
        ToolpathMove mv = Base(MoveKind::Arc);
        mv.to = Target(w);
        mv.feed = feed_;
        mv.clockwise = g2;
        const double sx = pos_.x, sy = pos_.y, ex = mv.to.x, ey = mv.to.y;
        // G02 sweeps with increasing polar angle, G03 with decreasing.
        const double sense = g2 ? 1 : -1;
        if (w.Has('R') && !(w.Has('I') || w.Has('J'))) {
            const double r = w['R'];
            const double dx = ex - sx, dy = ey - sy;
            const double chord = std::hypot(dx, dy);
            const double half = chord / 2;
            // Distance from the chord's midpoint to the centre, clamped to 0 when the radius is
            // shorter than half the chord, which puts the centre on the midpoint.
            const double d = std::sqrt(std::max(0.0, r * r - half * half));
            double nx = 0, ny = 0;
            // A zero chord leaves the normal at 0, so the centre falls on the start point and the
            // radius comes out 0.
            if (chord > 0) {
                nx = -dy / chord;
                ny = dx / chord;
            }
            // The centre of the shorter arc lies on the side the arc turns to; a negative
            // radius asks for the longer one.
            const double side = sense * (r >= 0 ? 1 : -1);
            // Example: from (0,0) to (10,0) with R13 on G02: chord 10, d = 12, normal (0,1), side
            // +1, so the centre is (5,12) and the sweep comes out about +0.79 rad, the shorter
            // arc.
            mv.cx = (sx + ex) / 2 + side * nx * d;
            mv.cy = (sy + ey) / 2 + side * ny * d;
        } else {
            mv.cx = sx + (w.Has('I') ? w['I'] : 0);
            mv.cy = sy + (w.Has('J') ? w['J'] : 0);
        }
        // The radius is taken from the start point, so an end point off that circle does not
        // change it.
        mv.radius = std::hypot(sx - mv.cx, sy - mv.cy);
        const double a0 = std::atan2(sy - mv.cy, sx - mv.cx);
        const double a1 = std::atan2(ey - mv.cy, ex - mv.cx);
        // Start and end at the same angle give a sweep of 0, which the first loop turns into a
        // full circle of 2π.
        double sweep = (a1 - a0) * sense;
        while (sweep <= 1e-9)
            sweep += kTwoPi;
        while (sweep > kTwoPi + 1e-9)
            sweep -= kTwoPi;
        mv.sweep = sweep * sense;
        Push(std::move(mv));
    }

    void Drill(const Words& w, std::string_view text) {
        // Drilling is always on the top face (5).
        Select(text, 5);
        Approach(w, w.Has('X') ? w['X'] : pos_.x, w.Has('Y') ? w['Y'] : pos_.y);
        ToolpathMove mv = Base(MoveKind::DrillStroke);
        mv.to = Target(w);
        // An F on the line wins over the modal feed.
        mv.feed = w.Has('F') ? w['F'] : feed_;
        mv.clearance = clearance_;
        for (int s : spindles_) {
            const ToolRec& t = ToolOf(m_.tools, s);
            // Each spindle's hole is the stroke's end plus that tool's X, Y and Z offsets.
            mv.holes.push_back(
                {s, mv.to.x + t.XOffset, mv.to.y + t.YOffset, mv.to.z + t.ZOffset, t.Diameter});
        }
        sink_(mv);
        // The head comes back up to its clearance plane.
        pos_ = {mv.to.x, mv.to.y, w.Has('U') ? clearance_ : mv.from.z};
    }

    void Saw(const Words& w, std::string_view text, bool alongX) {
        Select(text, 5);
        const Point3 start = Target(w);
        Approach(w, start.x, start.y);
        ToolpathMove plunge = Base(MoveKind::Feed);
        plunge.to = start;
        plunge.feed = feed_;
        // The plunge is emitted only when the start's Z differs from the Z reached by the
        // approach.
        if (plunge.to.z != pos_.z) Push(plunge);
        ToolpathMove cut = Base(MoveKind::SawCut);
        cut.to = start;
        // Q gives the end along the cut's axis; without Q the cut has zero length.
        if (w.Has('Q')) (alongX ? cut.to.x : cut.to.y) = w['Q'];
        cut.feed = feed_;
        cut.axis = alongX ? 0 : 1;
        cut.clearance = clearance_;
        Push(std::move(cut));
        if (w.Has('U')) RapidTo({pos_.x, pos_.y, clearance_});
    }

    // Only positions and plunges; the routing itself comes from the G1, G2 and G3 lines that
    // follow, which keep the face set here.
    void RouteStart(const Words& w, std::string_view text) {
        // G88.1 to G88.4 rout the edges 1 to 4 with a horizontal router.
        const double g = w['G'];
        // G88.3 gives round(0.3 × 10) = 3, face 3; a plain G88 stays on face 5.
        const int face = g > 88.05 ? static_cast<int>(std::lround((g - 88) * 10)) : 5;
        Select(text, face);
        const Point3 start = Target(w);
        Approach(w, start.x, start.y);
        ToolpathMove plunge = Base(MoveKind::Feed);
        plunge.to = start;
        plunge.feed = feed_;
        plunge.clearance = clearance_;
        if (plunge.to.z != pos_.z) Push(std::move(plunge));
    }

    void HorizontalStroke(const Words& w, std::string_view text, int code) {
        // G6 to G9 map to faces 3, 4, 1, 2; G6 and G7 run along X, G6 and G8 in the positive
        // direction.
        const int face = code == 6 ? 3 : code == 7 ? 4 : code == 8 ? 1 : 2;
        Select(text, face);
        const Point3 at = Target(w);
        Approach(w, at.x, at.y);
        // After crossing at the approach height, the head drops to the stroke's own Z.
        RapidTo(at);
        ToolpathMove mv = Base(MoveKind::HorizontalStroke);
        mv.axis = code <= 7 ? 0 : 1;
        mv.direction = code == 6 || code == 8 ? 1 : -1;
        // H is the depth; a line without H gives 0.
        mv.depth = w['H'];
        mv.clearance = clearance_;
        mv.feed = p31_ * 60; // its velocity is in mm/s
        const double clearance = Box(m_.horizontal.headClearance);
        const double head = Box(m_.horizontal.headSize) + clearance;
        mv.to = at;
        double& along = mv.axis == 0 ? mv.to.x : mv.to.y;
        // Example: head clearance "5", depth 20, direction -1: the end lies 25 below the start
        // along X.
        along += mv.direction * (clearance + mv.depth);
        for (int s : spindles_) {
            const ToolRec& t = ToolOf(m_.tools, s);
            // A hole sits beyond the start by head size plus head clearance plus the tool's length
            // along the stroke's axis, in the stroke's direction.
            const double reach = head + (mv.axis == 0 ? t.LenPlusX() : t.LenPlusY());
            Hole h{s, at.x + t.XOffset, at.y + t.YOffset, at.z + t.ZOffset, t.Diameter};
            (mv.axis == 0 ? h.x : h.y) += mv.direction * reach;
            mv.holes.push_back(h);
        }
        sink_(mv);
        // The stroke is emitted without Push, so the position goes back to the stroke's start.
        pos_ = at; // back out to where the stroke began
    }

    const MachineSetup& m_;
    // Held by reference: the sink must outlive the reader, as it does within each ForEachMove.
    const MoveSink& sink_;
    double p31_ = 0;
    // The head is taken to start at the origin.
    Point3 pos_;
    double feed_ = 0;
    double clearance_ = 0;
    // 0 until the first spindle selection.
    int tool_ = 0;
    std::vector<int> spindles_;
    int face_ = 5;
    int line_ = 0;
    const std::vector<int>* sourceLines_;
    int sourceLine_ = 0;
};

} // namespace

// Each mask letter carries 24 spindles: bit k of A is spindle k + 1, of B spindle 25 + k, and so
// on to D. Example: A5 has bits 0 and 2, giving spindles 1 and 3.
std::vector<int> SpindlesOfMask(std::string_view line) {
    // The masks follow the last coordinate word; the tail after the first "G" word's
    // operands is read for A, B, C, D (a "B1" of a blended move is no mask: moves carry none).
    const Words w(line);
    std::vector<int> out;
    const char letters[4] = {'A', 'B', 'C', 'D'};
    for (int g = 0; g < 4; ++g) {
        if (!w.Has(letters[g])) continue;
        // The values are sums of powers of two (a spindle listed twice adds twice, which
        // then shows as its neighbour, as the controller would read it).
        double v = std::floor(w[letters[g]] + 0.5);
        for (int bit = 0; bit < 24 && v > 0; ++bit) {
            const double b = std::ldexp(1.0, bit);
            // Tests bit `bit` of v without integer conversion; the loop ends early once b exceeds
            // v is not checked, only v > 0.
            if (std::fmod(std::floor(v / b), 2.0) >= 1) out.push_back(g * 24 + bit + 1);
        }
    }
    return out;
}

Toolpath ReadToolpath(const std::vector<std::string>& compiledLines, const MachineSetup& machine,
                      int field) {
    // Copies the lines and hands them to the moving overload.
    return ReadToolpath(std::vector<std::string>(compiledLines), machine, field);
}

Toolpath ReadToolpath(std::vector<std::string>&& compiledLines, const MachineSetup& machine,
                      int field) {
    Toolpath path;
    path.field = field;
    path.lines = std::move(compiledLines);
    // Two moves per line is only a guess at the capacity.
    path.moves.reserve(path.lines.size() * 2);
    // An empty input still gets entry 0, so lines[0] always exists.
    if (path.lines.empty()) path.lines.emplace_back();
    // The moves are read from path.lines, which now holds the lines moved in.
    ForEachMove(path.lines, machine, [&path](const ToolpathMove& m) { path.moves.push_back(m); });
    return path;
}

Toolpath ReadCompilerOutput(const std::vector<std::string>& output, const MachineSetup& machine,
                            int field) {
    std::vector<std::string> lines;
    lines.reserve(output.size() + 1);
    // Prepends the placeholder so that compiled line k sits at entry k.
    lines.emplace_back(); // entry 0, as the compiled file reads back
    lines.insert(lines.end(), output.begin(), output.end());
    return ReadToolpath(std::move(lines), machine, field);
}

void ForEachMove(const std::vector<std::string>& compiledLines, const MachineSetup& machine,
                 const MoveSink& sink) {
    // Without a source map every move has sourceLine 0.
    Reader reader(machine, sink, nullptr);
    for (size_t i = 1; i < compiledLines.size(); ++i)
        reader.Line(static_cast<int>(i), compiledLines[i]);
}

void ForEachMove(const CompiledLineBlock& compiled, const MachineSetup& machine,
                 const MoveSink& sink, const std::vector<int>* sourceLines) {
    Reader reader(machine, sink, sourceLines);
    for (size_t i = 1; i < compiled.size(); ++i)
        reader.Line(static_cast<int>(i), compiled[i]);
}

void ForEachOutputMove(const std::vector<std::string>& output, const MachineSetup& machine,
                       const MoveSink& sink, const std::vector<int>* sourceLines) {
    Reader reader(machine, sink, sourceLines);
    for (size_t i = 0; i < output.size(); ++i)
        reader.Line(static_cast<int>(i + 1), output[i]);
}

// The field's origin is its offset row plus row 1 in X and in Y; a mirrored field extends towards
// negative X. Example: origin X 100, length 600, mirrored: x0 = -500, x1 = 100.
PanelRect PanelOnField(const FieldOffsets& offsets, int field, double length, double width) {
    const int row = FieldInfoOf(field).offsetRow;
    const bool mirrored = FieldMirrored(field);
    double xa = offsets.X(row) + offsets.X(1);
    double xb = mirrored ? xa - length : xa + length;
    const double ya = offsets.Y(row) + offsets.Y(1);
    const double yb = ya + width;
    return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

std::optional<Toolpath> LoadToolpath(const std::string& program, int field,
                                     const MachineSetup& machine) {
    auto read = ReadCompiled(program, field);
    // No compiled file to read: no toolpath.
    if (!read) return std::nullopt;
    Toolpath path = ReadToolpath(std::move(read->lines), machine, field);
    // Findings name the part program's lines also when the compiled file is reused.
    if (!read->sourceLines.empty()) AttachSourceLines(path, read->sourceLines);
    return path;
}

void PlacePanel(const MachineSetup& machine, const std::string& program, Toolpath& path) {
    const ProgramHeader header = ReadProgramHeader(program);
    // Returning here leaves hasPanel as it was, false for a freshly read path.
    if (!header.ok || !ValidField(path.field)) return;
    double length = LeadNum(header.length), width = LeadNum(header.width);
    // The compiler's rule: a panel under 150 by 100 is measured in inches.
    if (length < 150 && width < 100) {
        length *= kMmPerInch;
        width *= kMmPerInch;
    }
    const PanelRect r = PanelOnField(machine.offsets, path.field, length, width);
    path.hasPanel = true;
    path.panelX0 = r.x0;
    path.panelY0 = r.y0;
    path.panelX1 = r.x1;
    path.panelY1 = r.y1;
}

} // namespace kvn
