// Execution of the rotary buffer and the motion of the motors on the simulated clock.
#include "sim/SimExpression.h"
#include "sim/VirtualController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace kvn::sim {
namespace {

bool IsAlpha(char c) {
    return c >= 'A' && c <= 'Z';
}

// Time a horizontal drilling stroke takes beyond its positioning.
constexpr double kStrokeMs = 200;

} // namespace

bool VirtualController::ParseProgramLine(std::string_view s, std::deque<Action>& out) {
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size()) return true;
        if (auto ref = ReadVarRef(s, i); ref && ref->end < s.size() && s[ref->end] == '=') {
            std::size_t e = ref->end + 1;
            while (e < s.size() && s[e] == ' ')
                ++e;
            auto r = EvalExpression(s, e, [](char, int) { return 0.0; });
            if (!r) return false;
            Action a;
            a.kind = Action::Kind::Assign;
            a.text =
                std::string(s.substr(i, ref->end + 1 - i)) + std::string(s.substr(e, r->end - e));
            out.push_back(std::move(a));
            i = r->end;
            continue;
        }
        std::size_t start = i;
        while (i < s.size() && IsAlpha(s[i]))
            ++i;
        std::string_view word = s.substr(start, i - start);
        if (word == "DWELL" || word == "DELAY") {
            auto n = ReadNumber(s, i);
            if (!n) return false;
            Action a;
            a.kind = Action::Kind::Dwell;
            a.value = std::max(0.0, n->value);
            out.push_back(a);
            i = n->end;
            continue;
        }
        if (word == "M") {
            auto n = ReadNumber(s, i);
            if (!n) return false;
            Action a;
            a.kind = Action::Kind::MCode;
            a.value = n->value;
            out.push_back(a);
            i = n->end;
            continue;
        }
        if (word.size() != 1) return false;

        // A motion line: letter-number words to the end of the line.
        std::map<char, double> w;
        i = start;
        while (true) {
            while (i < s.size() && s[i] == ' ')
                ++i;
            if (i >= s.size()) break;
            char letter = s[i++];
            if (!IsAlpha(letter)) return false;
            auto n = ReadNumber(s, i);
            if (!n) return false;
            i = n->end;
            w.emplace(letter, n->value);
        }
        auto has = [&](char c) { return w.count(c) > 0; };
        // Feed codes of a move: -1 positioning speed, 0 the modal feed, above 0 a new feed
        // (counts per ms) that becomes the modal one. F is in millimetres per minute; values
        // below 100 are metres per minute, as programs written in inches give them.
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
        int g = has('G') ? static_cast<int>(std::floor(w['G'])) : -1;
        double feed = fWord > 0 ? fWord : -1;
        double cut = fWord; // explicit or modal
        switch (g) {
        case 81:
            move({'Z'}, -1, 'U');
            move({'X', 'Y'}, -1);
            move({'Z'}, feed);
            move({'Z'}, -1, 'U');
            break;
        case 85:
        case 86:
            move({'Z'}, -1, 'U');
            move({'X', 'Y'}, -1);
            move({'Z'}, feed);
            move({g == 85 ? 'X' : 'Y'}, cut, 'Q');
            move({'Z'}, -1, 'U');
            break;
        case 88:
            move({'Z'}, -1, 'U');
            move({'X', 'Y'}, -1);
            move({'Z'}, feed);
            break;
        case 6:
        case 7:
        case 8:
        case 9: {
            move({'X', 'Y', 'Z'}, -1);
            Action d;
            d.kind = Action::Kind::Dwell;
            d.value = kStrokeMs;
            out.push_back(d);
            break;
        }
        case 0:
            move({'X', 'Y', 'Z'}, -1);
            break;
        default:
            move({'X', 'Y', 'Z'}, cut);
            break;
        }
        return true;
    }
}

double VirtualController::AxisSpeed(int axis) const {
    double v = Var('I', axis * 100 + 16);
    if (v <= 0) v = Var('I', axis * 100 + 22);
    return v > 0 ? v : 10;
}

void VirtualController::StartSegment(const Action& move) {
    seg_ = Segment{};
    double factor = std::max(override_, 1.0) / 100.0;
    double longest = 0, path = 0;
    for (std::size_t a = 0; a < 3; ++a) {
        seg_.from[a] = motors_[a].pos;
        seg_.to[a] = move.has[a] ? move.to[a] : motors_[a].pos;
        double d = std::fabs(seg_.to[a] - seg_.from[a]);
        path += d * d;
        longest = std::max(longest, d / AxisSpeed(static_cast<int>(a) + 1));
    }
    if (move.feed > 0) modalFeed_ = move.feed;
    double feed = move.feed == 0 ? modalFeed_ : move.feed;
    seg_.duration = feed > 0 ? std::sqrt(path) / feed : longest;
    seg_.duration /= factor;
    seg_.active = true;
    for (std::size_t a = 0; a < 3; ++a) {
        if (motors_[a].mode == SimMotor::Mode::Free) continue;
        motors_[a].mode = SimMotor::Mode::Program;
        motors_[a].velocity = seg_.duration > 0 ? (seg_.to[a] - seg_.from[a]) / seg_.duration : 0;
    }
}

void VirtualController::AdvanceProgram(double ms) {
    double left = ms;
    while (left > 0 && running_ && program_ == 0 && Var('M', 912) == 0) {
        if (seg_.active) {
            double step = std::min(seg_.duration - seg_.elapsed, left);
            seg_.elapsed += step;
            left -= step;
            bool done = seg_.elapsed >= seg_.duration;
            double f = done || seg_.duration <= 0 ? 1 : seg_.elapsed / seg_.duration;
            for (std::size_t a = 0; a < 3; ++a) {
                if (motors_[a].mode != SimMotor::Mode::Program) continue;
                motors_[a].pos = seg_.from[a] + (seg_.to[a] - seg_.from[a]) * f;
                if (done) {
                    motors_[a].mode = SimMotor::Mode::Idle;
                    motors_[a].velocity = 0;
                }
            }
            if (done) seg_.active = false;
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
