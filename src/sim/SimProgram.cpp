// Execution of the rotary buffer and the motion of the motors on the simulated clock.
//
// Program motion: every move starts and ends at rest and runs a trapezoidal profile along its
// path: straight lines, and arcs on their circle. Positioning moves run each axis at its
// positioning velocity (Ixx16, else the jog speed Ixx22) and end together; feed moves run at
// the F word along the path, no axis beyond its velocity or acceleration (Ixx19), and arcs
// also no faster than their radius allows at that acceleration. Drilling, sawing and routing
// lines go up to their clearance plane (U) first; selecting other spindles takes the tool
// change time; a horizontal stroke runs clearance P30 plus its depth H at P31 mm/s.
#include "sim/SimExpression.h"
#include "sim/VirtualController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace kvn::sim {
namespace {

bool IsAlpha(char c) {
    return c >= 'A' && c <= 'Z';
}

constexpr double kTwoPi = 6.283185307179586;
// Acceleration of an axis whose Ixx19 is not set: 2000 mm/s² at 10 counts per mm.
constexpr double kDefaultAccel = 0.02;

// Time (ms) to travel a length from rest to rest at most at speed with accel.
double ProfileTime(double length, double speed, double accel) {
    if (length <= 0) return 0;
    if (length <= speed * speed / accel) return 2 * std::sqrt(length / accel);
    return length / speed + speed / accel;
}

// Distance covered after t ms of that profile.
double ProfileDistance(double t, double length, double speed, double accel) {
    const double total = ProfileTime(length, speed, accel);
    if (t >= total) return length;
    double top = speed;
    if (length <= speed * speed / accel) top = std::sqrt(length * accel);
    const double ramp = top / accel;
    if (t <= ramp) return accel * t * t / 2;
    if (t >= total - ramp) {
        const double r = total - t;
        return length - accel * r * r / 2;
    }
    return accel * ramp * ramp / 2 + top * (t - ramp);
}

// Letter-number words from i to the end of the line; false when one is not.
bool ReadMotionWords(std::string_view s, std::size_t i, std::map<char, double>& w) {
    while (true) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size()) return true;
        const char letter = s[i++];
        if (!IsAlpha(letter)) return false;
        const auto n = ReadNumber(s, i);
        if (!n) return false;
        i = n->end;
        w.emplace(letter, n->value);
    }
}

} // namespace

std::optional<bool> VirtualController::ParseAssignment(std::string_view s, std::size_t& i,
                                                       std::deque<Action>& out) {
    const auto ref = ReadVarRef(s, i);
    if (!ref || ref->end >= s.size() || s[ref->end] != '=') return std::nullopt;
    std::size_t e = ref->end + 1;
    while (e < s.size() && s[e] == ' ')
        ++e;
    const auto r = EvalExpression(s, e, [](char, int) { return 0.0; });
    if (!r) return false;
    Action a;
    a.kind = Action::Kind::Assign;
    a.text = std::string(s.substr(i, ref->end + 1 - i)) + std::string(s.substr(e, r->end - e));
    out.push_back(std::move(a));
    i = r->end;
    return true;
}

bool VirtualController::ParseTimedWord(std::string_view word, std::string_view s, std::size_t& i,
                                       std::deque<Action>& out) {
    const auto n = ReadNumber(s, i);
    if (!n) return false;
    Action a;
    if (word == "M") {
        a.kind = Action::Kind::MCode;
        a.value = n->value;
    } else {
        a.kind = Action::Kind::Dwell;
        a.value = std::max(0.0, n->value);
    }
    out.push_back(a);
    i = n->end;
    return true;
}

bool VirtualController::ParseProgramLine(std::string_view s, std::deque<Action>& out) {
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size()) return true;
        if (const auto assigned = ParseAssignment(s, i, out)) {
            if (!*assigned) return false;
            continue;
        }
        const std::size_t start = i;
        while (i < s.size() && IsAlpha(s[i]))
            ++i;
        const std::string_view word = s.substr(start, i - start);
        if (word == "DWELL" || word == "DELAY" || word == "M") {
            if (!ParseTimedWord(word, s, i, out)) return false;
            continue;
        }
        if (word.size() != 1) return false;
        // A motion line: letter-number words to the end of the line.
        MotionWords w;
        if (!ReadMotionWords(s, start, w)) return false;
        AppendMotion(std::move(w), out);
        return true;
    }
}

VirtualController::Action VirtualController::ArcAction(MotionWords& w, int g, double feed) const {
    auto has = [&](char c) { return w.count(c) > 0; };
    Action a;
    a.kind = Action::Kind::Move;
    a.feed = feed;
    for (char axis : {'X', 'Y', 'Z'}) {
        auto idx = static_cast<std::size_t>(axis - 'X');
        a.has[idx] = has(axis);
        a.to[idx] = has(axis) ? w[axis] * countsPerMm_[idx] : 0;
    }
    a.arc = g == 2 ? 1 : -1;
    a.arcCentre = !has('R') || has('I') || has('J');
    a.arcI = has('I') ? w['I'] * countsPerMm_[0] : 0;
    a.arcJ = has('J') ? w['J'] * countsPerMm_[1] : 0;
    a.arcR = has('R') ? w['R'] * countsPerMm_[0] : 0;
    return a;
}

void VirtualController::AppendMotion(MotionWords w, std::deque<Action>& out) const {
    auto has = [&](char c) { return w.count(c) > 0; };
    // Feed codes: -1 positioning speed, 0 the modal feed, above 0 a new modal feed (counts
    // per ms). F is in mm/min; below 100 in m/min, as programs written in inches give it.
    double fWord = 0;
    if (has('F') && w['F'] > 0)
        fWord = (w['F'] < 100 ? w['F'] * 1000 : w['F']) * countsPerMm_[0] / 60000.0;
    auto move = [&](std::initializer_list<char> axes, double feed, char fromWord = 0) {
        Action a;
        a.kind = Action::Kind::Move;
        a.feed = feed;
        for (char axis : axes) {
            char src = fromWord ? fromWord : axis;
            if (!has(src)) continue;
            auto idx = static_cast<std::size_t>(axis - 'X');
            a.has[idx] = true;
            a.to[idx] = w[src] * countsPerMm_[idx];
        }
        if (a.has[0] || a.has[1] || a.has[2]) out.push_back(a);
    };
    // The spindles a drilling, sawing or routing line selects.
    auto select = [&]() {
        Action a;
        a.kind = Action::Kind::Select;
        for (char c : {'A', 'B', 'C', 'D'})
            if (has(c)) a.text += c + std::to_string(static_cast<long long>(w[c]));
        if (!a.text.empty()) out.push_back(std::move(a));
    };
    int g = has('G') ? static_cast<int>(std::floor(w['G'])) : -1;
    double feed = fWord > 0 ? fWord : 0; // explicit or modal
    switch (g) {
    case 81:
        select();
        move({'Z'}, -1, 'U');
        move({'X', 'Y'}, -1);
        move({'Z'}, feed);
        move({'Z'}, -1, 'U');
        break;
    case 85:
    case 86:
        select();
        move({'Z'}, -1, 'U');
        move({'X', 'Y'}, -1);
        move({'Z'}, feed);
        move({g == 85 ? 'X' : 'Y'}, feed, 'Q');
        move({'Z'}, -1, 'U');
        break;
    case 88:
        select();
        move({'Z'}, -1, 'U');
        move({'X', 'Y'}, -1);
        move({'Z'}, feed);
        break;
    case 6:
    case 7:
    case 8:
    case 9: {
        select();
        move({'Z'}, -1, 'U');
        move({'X', 'Y'}, -1);
        move({'Z'}, -1);
        Action st;
        st.kind = Action::Kind::Stroke;
        st.axis = g <= 7 ? 0 : 1;
        st.dir = g == 6 || g == 8 ? 1 : -1;
        st.value = has('H') ? w['H'] : 0;
        out.push_back(st);
        break;
    }
    case 2:
    case 3:
        out.push_back(ArcAction(w, g, feed));
        break;
    case 0:
        move({'X', 'Y', 'Z'}, -1);
        break;
    default:
        move({'X', 'Y', 'Z'}, feed);
        break;
    }
}

double VirtualController::AxisSpeed(int axis) const {
    double v = Var('I', axis * 100 + 16);
    if (v <= 0) v = Var('I', axis * 100 + 22);
    return v > 0 ? v : 10;
}

double VirtualController::AxisAccel(int axis) const {
    double a = Var('I', axis * 100 + 19);
    return a > 0 ? a : kDefaultAccel;
}

void VirtualController::StartSegment(const Action& move) {
    seg_ = Segment{};
    seg_.rate = std::max(override_, 1.0) / 100.0;
    for (std::size_t a = 0; a < 3; ++a) {
        seg_.from[a] = motors_[a].pos;
        seg_.to[a] = move.has[a] ? move.to[a] : motors_[a].pos;
    }
    if (move.feed > 0) modalFeed_ = move.feed;
    const double feed = move.feed == 0 ? modalFeed_ : move.feed;
    std::array<double, 3> d{};
    for (std::size_t a = 0; a < 3; ++a)
        d[a] = seg_.to[a] - seg_.from[a];

    if (move.arc != 0) {
        const double sense = move.arc;
        const double sx = seg_.from[0], sy = seg_.from[1], ex = seg_.to[0], ey = seg_.to[1];
        if (move.arcCentre) {
            seg_.cx = sx + move.arcI;
            seg_.cy = sy + move.arcJ;
        } else {
            const double r = move.arcR;
            const double chord = std::hypot(ex - sx, ey - sy);
            const double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
            const double nx = chord > 0 ? -(ey - sy) / chord : 0;
            const double ny = chord > 0 ? (ex - sx) / chord : 0;
            const double side = sense * (r >= 0 ? 1 : -1);
            seg_.cx = (sx + ex) / 2 + side * nx * h;
            seg_.cy = (sy + ey) / 2 + side * ny * h;
        }
        seg_.radius = std::hypot(sx - seg_.cx, sy - seg_.cy);
        seg_.a0 = std::atan2(sy - seg_.cy, sx - seg_.cx);
        double sweep = (std::atan2(ey - seg_.cy, ex - seg_.cx) - seg_.a0) * sense;
        while (sweep <= 1e-9)
            sweep += kTwoPi;
        while (sweep > kTwoPi + 1e-9)
            sweep -= kTwoPi;
        seg_.sweep = sweep * sense;
        seg_.arc = move.arc;
        seg_.length = std::hypot(seg_.radius * sweep, d[2]);
        const double accel = std::min(AxisAccel(1), AxisAccel(2));
        double speed = feed > 0 ? feed : std::min(AxisSpeed(1), AxisSpeed(2));
        speed = std::min({speed, AxisSpeed(1), AxisSpeed(2), std::sqrt(accel * seg_.radius)});
        seg_.speed = speed;
        seg_.accel = accel;
    } else if (feed > 0 && move.feed != -1) {
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        seg_.length = len;
        seg_.speed = feed;
        seg_.accel = std::numeric_limits<double>::infinity();
        for (std::size_t a = 0; a < 3; ++a) {
            if (len <= 0 || d[a] == 0) continue;
            const double u = std::fabs(d[a]) / len;
            seg_.speed = std::min(seg_.speed, AxisSpeed(static_cast<int>(a) + 1) / u);
            seg_.accel = std::min(seg_.accel, AxisAccel(static_cast<int>(a) + 1) / u);
        }
    } else {
        // Positioning: the axis that needs longest leads, the others follow in proportion.
        double longest = -1;
        for (std::size_t a = 0; a < 3; ++a) {
            const double t = ProfileTime(std::fabs(d[a]), AxisSpeed(static_cast<int>(a) + 1),
                                         AxisAccel(static_cast<int>(a) + 1));
            if (std::fabs(d[a]) > 0 && t > longest) {
                longest = t;
                seg_.length = std::fabs(d[a]);
                seg_.speed = AxisSpeed(static_cast<int>(a) + 1);
                seg_.accel = AxisAccel(static_cast<int>(a) + 1);
            }
        }
    }
    if (!(seg_.accel > 0) || std::isinf(seg_.accel)) seg_.accel = kDefaultAccel;
    seg_.duration = ProfileTime(seg_.length, seg_.speed, seg_.accel) / seg_.rate;
    seg_.active = true;
    for (std::size_t a = 0; a < 3; ++a) {
        if (motors_[a].mode == SimMotor::Mode::Free) continue;
        motors_[a].mode = SimMotor::Mode::Program;
    }
}

void VirtualController::SetFeedOverride(double percent) {
    override_ = std::max(0.0, percent);
    const double rate = std::max(override_, 1.0) / 100.0;
    if (seg_.active && rate != seg_.rate) {
        // The profile time reached so far stays; what is left of it runs at the new rate.
        const double profileDone = seg_.elapsed * seg_.rate;
        const double profileTotal = seg_.duration * seg_.rate;
        seg_.elapsed = profileDone / rate;
        seg_.duration = profileTotal / rate;
    }
    seg_.rate = rate;
}

// Puts the program's motors where the active segment is at its elapsed time.
void VirtualController::PlaceSegment() {
    const bool done = seg_.elapsed >= seg_.duration;
    const double s = seg_.length > 0 ? ProfileDistance(seg_.elapsed * seg_.rate, seg_.length,
                                                       seg_.speed, seg_.accel) /
                                           seg_.length
                                     : 1;
    const double f = done ? 1 : s;
    std::array<double, 3> p{};
    for (std::size_t a = 0; a < 3; ++a)
        p[a] = seg_.from[a] + (seg_.to[a] - seg_.from[a]) * f;
    if (seg_.arc != 0 && !done) {
        const double angle = seg_.a0 + seg_.sweep * f;
        p[0] = seg_.cx + seg_.radius * std::cos(angle);
        p[1] = seg_.cy + seg_.radius * std::sin(angle);
    }
    for (std::size_t a = 0; a < 3; ++a) {
        if (motors_[a].mode != SimMotor::Mode::Program) continue;
        motors_[a].pos = p[a];
        if (done) {
            motors_[a].mode = SimMotor::Mode::Idle;
            motors_[a].velocity = 0;
        }
    }
}

void VirtualController::StartStroke(const Action& stroke) {
    const auto a = static_cast<std::size_t>(stroke.axis);
    const double cpm = countsPerMm_[a];
    Action out;
    out.kind = Action::Kind::Move;
    out.has[a] = true;
    const double from = motors_[a].pos;
    out.to[a] = from + stroke.dir * (std::fabs(Var('P', 30)) + stroke.value) * cpm;
    const double velocity = std::fabs(Var('P', 31)) * cpm / 1000.0; // P31 is in mm/s
    out.feed = velocity > 0 ? velocity : -1;
    Action back;
    back.kind = Action::Kind::Move;
    back.has[a] = true;
    back.to[a] = from;
    actions_.push_front(back);
    // A stroke's feed is its own: the program's modal feed stays.
    const double modal = modalFeed_;
    StartSegment(out);
    modalFeed_ = modal;
}

void VirtualController::AdvanceProgram(double ms) {
    double left = ms;
    while (left > 0 && running_ && program_ == 0 && Var('M', 912) == 0) {
        if (seg_.active) {
            std::array<double, 3> before{};
            for (std::size_t a = 0; a < 3; ++a)
                before[a] = motors_[a].pos;
            double step = std::min(seg_.duration - seg_.elapsed, left);
            seg_.elapsed += step;
            left -= step;
            PlaceSegment();
            if (seg_.elapsed >= seg_.duration) {
                seg_.active = false;
            } else {
                for (std::size_t a = 0; a < 3; ++a)
                    if (motors_[a].mode == SimMotor::Mode::Program)
                        motors_[a].velocity = step > 0 ? (motors_[a].pos - before[a]) / step : 0;
            }
            continue;
        }
        if (dwellLeftMs_ > 0) {
            double step = std::min(dwellLeftMs_, left);
            dwellLeftMs_ -= step;
            left -= step;
            continue;
        }
        if (!actions_.empty()) {
            Action a = std::move(actions_.front());
            actions_.pop_front();
            switch (a.kind) {
            case Action::Kind::Assign:
                Assign(a.text);
                break;
            case Action::Kind::Dwell:
                dwellLeftMs_ = a.value;
                break;
            case Action::Kind::MCode:
                if (a.value == 2) SetVar('M', 953, 1);
                break;
            case Action::Kind::Move:
                StartSegment(a);
                break;
            case Action::Kind::Select:
                if (a.text != lastMask_) {
                    lastMask_ = a.text;
                    dwellLeftMs_ = toolChangeMs_;
                }
                break;
            case Action::Kind::Stroke:
                StartStroke(a);
                break;
            }
            continue;
        }
        lineActive_ = false;
        if (rot_.empty()) break; // the rotary program waits for more lines
        std::string line = std::move(rot_.front());
        rot_.pop_front();
        ParseProgramLine(line, actions_);
        lineActive_ = true;
    }
    if (Var('M', 912) != 0)
        for (std::size_t a = 0; a < 3; ++a)
            if (motors_[a].mode == SimMotor::Mode::Program) motors_[a].velocity = 0;
}

} // namespace kvn::sim
