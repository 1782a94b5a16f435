// The on-line command interpreter of the virtual controller.
#include "sim/SimExpression.h"
#include "sim/SimText.h"
#include "sim/VirtualController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn::sim {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string Error(int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%cERR%03d%c", kBell, number, kCr);
    return buf;
}

void SkipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
}

std::string_view Word(std::string_view s, std::size_t& i) {
    SkipBlanks(s, i);
    std::size_t start = i;
    while (i < s.size() && IsAlpha(s[i]))
        ++i;
    return s.substr(start, i - start);
}

std::optional<int> Integer(std::string_view s, std::size_t& i) {
    auto n = ReadNumber(s, i);
    if (!n) return std::nullopt;
    i = n->end;
    return static_cast<int>(std::lround(n->value));
}

// A failed command: the error text is the whole remaining reply.
struct Failure {
    int number;
};

} // namespace

std::string VirtualController::Command(std::string_view line) {
    ++commands_;
    if (line.size() == 1 && line[0] >= 1 && line[0] <= 26) {
        --commands_;
        return ControlChar(line[0]);
    }
    std::string upper = UpperAscii(line);
    if (auto semi = upper.find(';'); semi != std::string::npos) upper.resize(semi);
    for (char& c : upper)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    std::string reply = Execute(upper);
    ServicePlcs();
    return reply;
}

bool VirtualController::Assign(std::string_view text) {
    auto ref = ReadVarRef(text, 0);
    if (!ref || ref->end >= text.size() || text[ref->end] != '=') return false;
    std::size_t i = ref->end + 1;
    SkipBlanks(text, i);
    auto r = EvalExpression(text, i, [this](char k, int n) { return Var(k, n); });
    if (!r) return false;
    SetVar(ref->kind, ref->number, r->value);
    return true;
}

std::string VirtualController::Execute(std::string_view s) {
    std::string reply;
    std::string progLine; // program text gathered for the open rotary buffer
    // Moves the gathered program text into the buffer; throws when it cannot.
    auto flushProgram = [&]() {
        if (progLine.empty()) return;
        std::deque<Action> check;
        if (!ParseProgramLine(progLine, check)) throw Failure{3};
        if (rotCapacity_ > 0 && static_cast<int>(rot_.size()) >= rotCapacity_) throw Failure{20};
        rot_.push_back(progLine);
        progLine.clear();
    };
    auto addProgram = [&](std::string_view text) {
        if (!progLine.empty()) progLine += ' ';
        progLine += text;
    };

    std::size_t i = 0;
    try {
        while (true) {
            SkipBlanks(s, i);
            if (i >= s.size()) break;
            char c = s[i];

            if (definingBuffer_) { // swallow the body of a program or PLC until CLOSE
                std::size_t start = i;
                while (i < s.size() && s[i] != ' ')
                    ++i;
                if (s.substr(start, i - start) == "CLOSE") definingBuffer_ = false;
                continue;
            }
            if (compRemaining_ > 0 && (IsDigit(c) || c == '-' || c == '+' || c == '.')) {
                auto n = ReadNumber(s, i);
                if (!n) throw Failure{3};
                i = n->end;
                compTables_[compMotor_].push_back(n->value);
                --compRemaining_;
                SkipBlanks(s, i);
                if (i < s.size() && s[i] == ',') ++i;
                continue;
            }

            if (c == '$') {
                if (s.substr(i, 6) == "$$$***")
                    i += 6;
                else if (s.substr(i, 3) == "$$$")
                    i += 3;
                else
                    throw Failure{3};
                PowerOn();
                continue;
            }
            if (c == '?') {
                std::size_t n = 0;
                while (i < s.size() && s[i] == '?')
                    ++i, ++n;
                if (n == 1)
                    reply += MotorStatus(addressedMotor_) + kCr;
                else if (n == 2)
                    reply += CsStatus() + kCr;
                else if (n == 3)
                    reply += GlobalStatus() + kCr;
                else
                    throw Failure{3};
                continue;
            }
            if (c == '&') {
                ++i;
                auto n = Integer(s, i);
                if (!n || *n < 1 || *n > 16) throw Failure{3};
                addressedCs_ = *n;
                continue;
            }
            if (c == '#') {
                ++i;
                auto n = Integer(s, i);
                if (!n || *n < 1 || *n > kMotors) throw Failure{3};
                addressedMotor_ = *n;
                if (i < s.size() && s[i] == '?') {
                    ++i;
                    reply += MotorStatus(*n) + kCr;
                } else if (s.substr(i, 2) == "->") { // axis definition: accepted as is
                    while (i < s.size() && s[i] != ' ')
                        ++i;
                }
                continue;
            }
            if (c == '%') {
                ++i;
                if (i < s.size() && (IsDigit(s[i]) || s[i] == '.')) {
                    auto n = ReadNumber(s, i);
                    if (!n) throw Failure{3};
                    i = n->end;
                    SetFeedOverride(n->value);
                } else {
                    reply += FormatValue(override_) + kCr;
                }
                continue;
            }
            if (!IsAlpha(c)) throw Failure{3};

            std::size_t wordStart = i;
            std::string_view word = Word(s, i);
            if (word.size() == 1) {
                // Single-letter commands and variables.
                if ((c == 'I' || c == 'P' || c == 'M' || c == 'Q') && i < s.size() &&
                    IsDigit(s[i])) {
                    auto ref = ReadVarRef(s, wordStart);
                    i = ref->end;
                    if (i < s.size() && s[i] == '=') {
                        std::size_t e = i + 1;
                        SkipBlanks(s, e);
                        auto r = EvalExpression(s, e, [this](char k, int n) { return Var(k, n); });
                        if (!r) throw Failure{3};
                        std::size_t end = r->end;
                        if (rotOpen_) {
                            std::string text(s.substr(wordStart, ref->end - wordStart));
                            addProgram(text + "=" + std::string(s.substr(e, end - e)));
                        } else {
                            SetVar(ref->kind, ref->number, r->value);
                        }
                        i = end;
                    } else if (rotOpen_ && c == 'M') {
                        addProgram(s.substr(wordStart, i - wordStart)); // M-code
                    } else {
                        reply += FormatValue(Var(ref->kind, ref->number)) + kCr;
                    }
                    continue;
                }
                if (c == 'J') {
                    if (i >= s.size()) throw Failure{3};
                    char op = s[i++];
                    bool neg = false;
                    if (op == '^' && i < s.size() && s[i] == '-') neg = true, ++i;
                    bool hasValue = false;
                    double value = 0;
                    if (op == '=' || op == '^') {
                        std::size_t j = i;
                        if (auto n = ReadNumber(s, j)) {
                            hasValue = true;
                            value = neg ? -n->value : n->value;
                            i = n->end;
                        }
                    } else if (op != '+' && op != '-' && op != '/') {
                        throw Failure{3};
                    }
                    Jog(addressedMotor_, op, hasValue, value);
                    continue;
                }
                if (c == 'B') {
                    auto n = Integer(s, i);
                    if (!n) throw Failure{3};
                    program_ = *n;
                    continue;
                }
                if (c == 'A' || c == 'Q' || c == 'K') {
                    Abort(c == 'K');
                    continue;
                }
                if (c == 'R' || c == 'S') {
                    Run();
                    continue;
                }
                if (c == 'H') {
                    SetVar('M', 912, 1);
                    continue;
                }
            }
            if (word == "DWELL" || word == "DELAY" || word.size() == 1) {
                if (!rotOpen_) throw Failure{word.size() == 1 ? 3 : 20};
                // The rest of the line is program text (compiled lines carry blanks).
                addProgram(s.substr(wordStart));
                i = s.size();
                continue;
            }
            flushProgram();
            if (word == "CLOSE") {
                rotOpen_ = false;
                definingBuffer_ = false;
                compRemaining_ = 0;
            } else if (word == "OPEN") {
                std::string_view what = Word(s, i);
                if (what == "ROT" || what == "ROTARY") {
                    if (!rotDefined_) throw Failure{20};
                    rotOpen_ = true;
                } else if (what == "PROG" || what == "PLC") {
                    if (!Integer(s, i)) throw Failure{3};
                    definingBuffer_ = true;
                } else {
                    throw Failure{3};
                }
            } else if (word == "DEFINE" || word == "DEF") {
                std::string_view what = Word(s, i);
                if (what == "ROT" || what == "ROTARY") {
                    auto n = Integer(s, i);
                    if (!n || *n <= 0) throw Failure{3};
                    rotDefined_ = true;
                    rotCapacity_ = *n;
                    rot_.clear();
                } else if (what == "COMP") {
                    auto n = Integer(s, i);
                    if (!n || *n <= 0) throw Failure{3};
                    while (i < s.size() && s[i] != ' ')
                        ++i; // ",length" and sources
                    compMotor_ = addressedMotor_;
                    compTables_[compMotor_].clear();
                    compRemaining_ = *n;
                } else if (what == "GATHER" || what == "TBUF" || what == "LOOKAHEAD") {
                    Integer(s, i);
                } else {
                    throw Failure{3};
                }
            } else if (word == "DELETE" || word == "DEL") {
                std::string_view what = Word(s, i);
                if (what == "ROT" || what == "ROTARY") {
                    if (running_ && program_ == 0) throw Failure{1};
                    rotDefined_ = rotOpen_ = false;
                    rot_.clear();
                } else if (what == "COMP") {
                    compTables_.erase(addressedMotor_);
                } else if (what != "GATHER" && what != "TRACE" && what != "TBUF" &&
                           what != "PLCC" && what != "LOOKAHEAD") {
                    throw Failure{3};
                }
            } else if (word == "ENA" || word == "ENABLE" || word == "DIS" || word == "DISABLE") {
                bool on = word[0] == 'E';
                std::string_view what = Word(s, i);
                if (what != "PLC" && what != "PLCC") throw Failure{3};
                do {
                    if (i < s.size() && s[i] == ',') ++i;
                    auto n = Integer(s, i);
                    if (!n || *n < 0 || *n >= static_cast<int>(plcs_.size())) throw Failure{3};
                    if (what == "PLC") EnablePlc(*n, on);
                } while (i < s.size() && s[i] == ',');
            } else if (word == "PR") {
                reply += FormatValue(PendingLines()) + kCr;
            } else if (word == "RHL" || word == "RHX" || word == "RHY") {
                if (i >= s.size() || s[i] != ':') throw Failure{3};
                ++i;
                if (i >= s.size() || s[i] != '$') throw Failure{3};
                auto addr = EvalExpression(s, i, [](char, int) { return 0.0; });
                if (!addr) throw Failure{3};
                i = addr->end;
                int count = 1;
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    auto n = Integer(s, i);
                    if (!n || *n < 1 || *n > 32) throw Failure{3};
                    count = *n;
                }
                reply += MemoryRead(static_cast<std::uint32_t>(addr->value), count) + kCr;
            } else if (word == "CLEAR" || word == "SAVE") {
                // accepted: nothing to keep beyond this session
            } else {
                throw Failure{3};
            }
        }
        flushProgram();
    } catch (const Failure& f) {
        progLine.clear();
        return reply + Error(f.number);
    }
    return reply + kAck;
}

void VirtualController::Jog(int n, char op, bool hasValue, double value) {
    SimMotor& m = motors_[static_cast<std::size_t>(n - 1)];
    if (Var('I', n * 100) == 0 || m.released) return;
    switch (op) {
    case '+':
    case '-':
        m.mode = SimMotor::Mode::Jog;
        m.dir = op == '+' ? 1 : -1;
        break;
    case '/':
        m.mode = SimMotor::Mode::Idle;
        m.velocity = 0;
        break;
    case '=':
        m.mode = SimMotor::Mode::JogTo;
        if (hasValue) m.target = value;
        break;
    case '^':
        m.mode = SimMotor::Mode::JogTo;
        m.target = m.pos + (hasValue ? value : 0);
        break;
    default:
        break;
    }
}

void VirtualController::EnablePlc(int n, bool on) {
    if (n < 0 || n >= static_cast<int>(plcs_.size())) return;
    bool was = plcs_[static_cast<std::size_t>(n)];
    plcs_[static_cast<std::size_t>(n)] = on;
    if (n < 15 || n > 18 || was == on) return;
    // PLCs 15 to 18 release motors 1 to 4 from their position loop: the gain is parked at 0
    // so that the output bias (or the output register of an inactive motor) drives them,
    // until the station writes 1 into the motor's P-variable.
    int motor = n - 14;
    SimMotor& m = motors_[static_cast<std::size_t>(motor - 1)];
    int gain = motor * 100 + 30;
    if (on) {
        SetVar('P', 100 + 10 * (motor - 1), 0);
        m.savedGain = Var('I', gain);
        vars_[0][static_cast<std::size_t>(gain)] = 0;
        m.released = true;
        m.mode = SimMotor::Mode::Free;
    } else if (m.released) {
        vars_[0][static_cast<std::size_t>(gain)] = m.savedGain;
        m.released = false;
        m.mode = SimMotor::Mode::Idle;
        m.velocity = 0;
    }
}

void VirtualController::ServicePlcs() {
    for (int motor = 1; motor <= 4; ++motor)
        if (plcs_[static_cast<std::size_t>(14 + motor)] && Var('P', 100 + 10 * (motor - 1)) != 0)
            EnablePlc(14 + motor, false);
}

void VirtualController::Abort(bool everything) {
    running_ = false;
    actions_.clear();
    lineActive_ = false;
    seg_.active = false;
    dwellLeftMs_ = 0;
    homingLeftMs_ = 0;
    for (int n = 1; n <= kMotors; ++n) {
        SimMotor& m = motors_[static_cast<std::size_t>(n - 1)];
        m.homing = false;
        if (m.mode == SimMotor::Mode::Program || (everything && m.mode != SimMotor::Mode::Free)) {
            m.mode = SimMotor::Mode::Idle;
            m.velocity = 0;
        }
    }
}

void VirtualController::Run() {
    if (running_) return;
    if (program_ == 900) {
        running_ = true;
        homingLeftMs_ = homeDelayMs_ > 0 ? homeDelayMs_ : 1e-6;
        for (int n = 1; n <= 3; ++n) {
            SimMotor& m = motors_[static_cast<std::size_t>(n - 1)];
            if (m.mode != SimMotor::Mode::Free) m.mode = SimMotor::Mode::Idle;
            m.velocity = 0;
            m.homeComplete = false;
            m.homing = Var('I', n * 100) != 0;
            m.homeFrom = m.pos;
        }
    } else if (program_ == 0) {
        if (!rotDefined_) return;
        running_ = true;
    }
}

} // namespace kvn::sim
