// The on-line command interpreter of the virtual controller.
#include "sim/SimExpression.h"
#include "sim/SimText.h"
#include "sim/VirtualController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kvn::sim {
namespace {

// Only upper case counts, as Command upper-cases the line before any parsing.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c) {
    return c >= 'A' && c <= 'Z';
}

// The reply is a bell, "ERR", the number in three digits and a carriage return; number 3 gives
// ERR003 between them.
std::string Error(int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%cERR%03d%c", kBell, number, kCr);
    return buf;
}

void SkipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
}

// Only upper-case letters are taken, so "P100" yields "P" and leaves i on the first digit.
std::string_view Word(std::string_view s, std::size_t& i) {
    SkipBlanks(s, i);
    std::size_t start = i;
    while (i < s.size() && IsAlpha(s[i]))
        ++i;
    return s.substr(start, i - start);
}

// The number is rounded to the nearest integer, so "2.6" gives 3.
std::optional<int> Integer(std::string_view s, std::size_t& i) {
    auto n = ReadNumber(s, i);
    if (!n) return std::nullopt;
    i = n->end;
    return static_cast<int>(std::lround(n->value));
}

// A failed command: the error text is the whole remaining reply.
struct Failure {
    // Thrown from any handler; Execute keeps the replies gathered so far and ends them with
    // Error(number).
    int number;
};

} // namespace

// Counts the line and passes a single control character (code 1 to 26) to ControlChar uncounted.
// Any other line is upper-cased, cut at ';', has tabs and line ends turned into blanks and runs
// through Execute; ServicePlcs then lets a P-variable set on this line re-engage a released motor
// before the reply returns.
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

// Parses "variable=expression" from position 0, with '=' right after the variable; on a missing
// variable, a missing '=' or a bad expression it returns false and sets nothing.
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

// What one command line's commands share: the text, the position in it, the reply so far
// and the program text gathered for the open rotary buffer.
struct VirtualController::Cursor {
    explicit Cursor(std::string_view text) : s(text) {}

    std::string_view s;
    std::size_t i = 0;
    std::string reply;
    std::string program;

    bool Next(char c) const { return i < s.size() && s[i] == c; }
    void AddProgram(std::string_view text) {
        // Program pieces gathered on one line are joined with one blank.
        if (!program.empty()) program += ' ';
        program += text;
    }
    // Each data item ends in a carriage return, so two queries on one line give two items before
    // the final acknowledge.
    void Reply(const std::string& data) { reply += data + kCr; }
};

// Dispatches each command of the line: words inside a program or PLC body are skipped until CLOSE,
// numbers feed a compensation table still waiting for values, leading symbols go to SymbolCommand,
// and any other letter starts a named command; anything else is error 3. Program text gathered on
// the line is stored last, inside the try, so its failure also becomes the error reply.
std::string VirtualController::Execute(std::string_view s) {
    Cursor cur(s);
    try {
        while (true) {
            SkipBlanks(s, cur.i);
            if (cur.i >= s.size()) break;
            const char c = s[cur.i];
            if (definingBuffer_) {
                SkipBufferWord(cur);
            } else if (compRemaining_ > 0 && (IsDigit(c) || c == '-' || c == '+' || c == '.')) {
                CompTableValue(cur);
            } else if (!SymbolCommand(cur)) {
                if (!IsAlpha(c)) throw Failure{3};
                NamedCommand(cur);
            }
        }
        FlushProgram(cur);
    } catch (const Failure& f) {
        // Commands that ran before the failure keep their replies and their effects.
        return cur.reply + Error(f.number);
    }
    return cur.reply + kAck;
}

// The text is parsed into a scratch queue only to check it; a parse failure is error 3, a full
// buffer error 20, and on success the whole text becomes one rotary entry. With rotCapacity_ at 0
// or below there is no capacity check.
void VirtualController::FlushProgram(Cursor& cur) {
    if (cur.program.empty()) return;
    std::deque<Action> check;
    if (!ParseProgramLine(cur.program, check)) throw Failure{3};
    if (rotCapacity_ > 0 && static_cast<int>(rot_.size()) >= rotCapacity_) throw Failure{20};
    rot_.push_back(cur.program);
    cur.program.clear();
}

void VirtualController::SkipBufferWord(Cursor& cur) {
    // The body of a program or PLC is swallowed until CLOSE.
    const std::size_t start = cur.i;
    // A word here ends only at a blank, so CLOSE is recognised only as a whole word.
    while (cur.i < cur.s.size() && cur.s[cur.i] != ' ')
        ++cur.i;
    if (cur.s.substr(start, cur.i - start) == "CLOSE") definingBuffer_ = false;
}

// Each value lowers compRemaining_, and one comma after it is consumed, so "1.5, 2, 3" and "1.5 2
// 3" both give three values; at 0, Execute stops treating numbers as table values.
void VirtualController::CompTableValue(Cursor& cur) {
    auto n = ReadNumber(cur.s, cur.i);
    if (!n) throw Failure{3};
    cur.i = n->end;
    compTables_[compMotor_].push_back(n->value);
    --compRemaining_;
    SkipBlanks(cur.s, cur.i);
    if (cur.Next(',')) ++cur.i;
}

// The handler is chosen by the current character and itself moves cur.i past the symbol.
bool VirtualController::SymbolCommand(Cursor& cur) {
    static constexpr std::pair<char, void (VirtualController::*)(Cursor&)> kSymbols[] = {
        {'$', &VirtualController::ResetCommand},    {'?', &VirtualController::StatusQuery},
        {'&', &VirtualController::AddressCs},       {'#', &VirtualController::AddressMotor},
        {'%', &VirtualController::OverrideCommand},
    };
    for (const auto& [symbol, handler] : kSymbols)
        if (cur.s[cur.i] == symbol) {
            (this->*handler)(cur);
            return true;
        }
    return false;
}

void VirtualController::ResetCommand(Cursor& cur) {
    // "$$$***" is tested first because "$$$" is its prefix; both end in PowerOn, any other $-text
    // is error 3.
    if (cur.s.substr(cur.i, 6) == "$$$***")
        cur.i += 6;
    else if (cur.s.substr(cur.i, 3) == "$$$")
        cur.i += 3;
    else
        throw Failure{3};
    PowerOn();
}

// The run of '?' picks the reply: one for the addressed motor, two for the coordinate system,
// three for global status; more is error 3.
void VirtualController::StatusQuery(Cursor& cur) {
    std::size_t n = 0;
    while (cur.Next('?'))
        ++cur.i, ++n;
    if (n == 1)
        cur.Reply(MotorStatus(addressedMotor_));
    else if (n == 2)
        cur.Reply(CsStatus());
    else if (n == 3)
        cur.Reply(GlobalStatus());
    else
        throw Failure{3};
}

void VirtualController::AddressCs(Cursor& cur) {
    ++cur.i;
    auto n = Integer(cur.s, cur.i);
    if (!n || *n < 1 || *n > 16) throw Failure{3};
    addressedCs_ = *n;
}

void VirtualController::AddressMotor(Cursor& cur) {
    ++cur.i;
    auto n = Integer(cur.s, cur.i);
    if (!n || *n < 1 || *n > kMotors) throw Failure{3};
    addressedMotor_ = *n;
    // "#2?" both addresses motor 2 and replies its status.
    if (cur.Next('?')) {
        ++cur.i;
        cur.Reply(MotorStatus(*n));
    } else if (cur.s.substr(cur.i, 2) == "->") { // axis definition: accepted as is
        while (cur.i < cur.s.size() && cur.s[cur.i] != ' ')
            ++cur.i;
    }
}

void VirtualController::OverrideCommand(Cursor& cur) {
    ++cur.i;
    // A digit or '.' after '%' sets the override, as in "%50"; anything else, including the end of
    // the line, replies the current value.
    if (cur.i < cur.s.size() && (IsDigit(cur.s[cur.i]) || cur.s[cur.i] == '.')) {
        auto n = ReadNumber(cur.s, cur.i);
        if (!n) throw Failure{3};
        cur.i = n->end;
        SetFeedOverride(n->value);
    } else {
        cur.Reply(FormatValue(override_));
    }
}

// A single letter first tries LetterCommand. Single letters it does not handle, DWELL and DELAY
// are program text for the open rotary buffer; any other word flushes pending program text and is
// looked up in kWords, with an unknown word being error 3.
void VirtualController::NamedCommand(Cursor& cur) {
    const char c = cur.s[cur.i];
    const std::size_t wordStart = cur.i;
    const std::string_view word = Word(cur.s, cur.i);
    if (word.size() == 1 && LetterCommand(cur, c, wordStart)) return;
    if (word == "DWELL" || word == "DELAY" || word.size() == 1) {
        // Outside an open rotary buffer an unhandled single letter is error 3, and DWELL or DELAY
        // is error 20.
        if (!rotOpen_) throw Failure{word.size() == 1 ? 3 : 20};
        // The rest of the line is program text (compiled lines carry blanks).
        cur.AddProgram(cur.s.substr(wordStart));
        cur.i = cur.s.size();
        return;
    }
    // Program text gathered earlier on the line is stored before the word runs, so a following
    // CLOSE cannot shut the buffer with it still pending.
    FlushProgram(cur);
    static constexpr std::pair<std::string_view,
                               void (VirtualController::*)(Cursor&, std::string_view)>
        kWords[] = {
            {"CLOSE", &VirtualController::CloseCommand},
            {"OPEN", &VirtualController::OpenCommand},
            {"DEFINE", &VirtualController::DefineCommand},
            {"DEF", &VirtualController::DefineCommand},
            {"DELETE", &VirtualController::DeleteCommand},
            {"DEL", &VirtualController::DeleteCommand},
            {"ENABLE", &VirtualController::EnableCommand},
            {"ENA", &VirtualController::EnableCommand},
            {"DISABLE", &VirtualController::EnableCommand},
            {"DIS", &VirtualController::EnableCommand},
            {"PR", &VirtualController::PendingQuery},
            {"RHL", &VirtualController::MemoryQuery},
            {"RHX", &VirtualController::MemoryQuery},
            {"RHY", &VirtualController::MemoryQuery},
            {"CLEAR", &VirtualController::AcceptCommand},
            {"SAVE", &VirtualController::AcceptCommand},
        };
    for (const auto& [name, handler] : kWords)
        if (word == name) {
            (this->*handler)(cur, word);
            return;
        }
    throw Failure{3};
}

// I, P, M or Q directly followed by a digit is a variable, so "Q" alone aborts while "Q5" reads
// Q-variable 5.
bool VirtualController::LetterCommand(Cursor& cur, char c, std::size_t wordStart) {
    if ((c == 'I' || c == 'P' || c == 'M' || c == 'Q') && cur.i < cur.s.size() &&
        IsDigit(cur.s[cur.i])) {
        VariableCommand(cur, c, wordStart);
        return true;
    }
    static constexpr std::pair<char, void (VirtualController::*)(Cursor&, char)> kLetters[] = {
        {'J', &VirtualController::JogCommand},   {'B', &VirtualController::SelectProgram},
        {'A', &VirtualController::AbortCommand}, {'Q', &VirtualController::AbortCommand},
        {'K', &VirtualController::AbortCommand}, {'R', &VirtualController::RunCommand},
        {'S', &VirtualController::RunCommand},   {'H', &VirtualController::HoldCommand},
    };
    for (const auto& [letter, handler] : kLetters)
        if (c == letter) {
            (this->*handler)(cur, c);
            return true;
        }
    return false;
}

// "P5=2*3" sets P5 to 6 at once, or, with the rotary buffer open, is recorded as program text;
// with the buffer open an M-variable alone is recorded as an M-code; any other bare variable has
// its value replied.
void VirtualController::VariableCommand(Cursor& cur, char c, std::size_t wordStart) {
    auto ref = ReadVarRef(cur.s, wordStart);
    cur.i = ref->end;
    if (cur.Next('=')) {
        std::size_t e = cur.i + 1;
        SkipBlanks(cur.s, e);
        auto r = EvalExpression(cur.s, e, [this](char k, int n) { return Var(k, n); });
        if (!r) throw Failure{3};
        if (rotOpen_) {
            std::string text(cur.s.substr(wordStart, ref->end - wordStart));
            // The recorded text is rebuilt with no blanks around '='.
            cur.AddProgram(text + "=" + std::string(cur.s.substr(e, r->end - e)));
        } else {
            SetVar(ref->kind, ref->number, r->value);
        }
        cur.i = r->end;
    } else if (rotOpen_ && c == 'M') {
        cur.AddProgram(cur.s.substr(wordStart, cur.i - wordStart)); // M-code
    } else {
        cur.Reply(FormatValue(Var(ref->kind, ref->number)));
    }
}

// '+' and '-' start a continuous jog, '/' stops, '=' jogs to a position and '^' jogs relative,
// "^-" negating the distance; any other character is error 3.
void VirtualController::JogCommand(Cursor& cur, char) {
    if (cur.i >= cur.s.size()) throw Failure{3};
    const char op = cur.s[cur.i++];
    bool neg = false;
    if (op == '^' && cur.Next('-')) neg = true, ++cur.i;
    bool hasValue = false;
    double value = 0;
    if (op == '=' || op == '^') {
        std::size_t j = cur.i;
        // The number is optional: without one, '=' keeps the previous target and '^' targets the
        // current position.
        if (auto n = ReadNumber(cur.s, j)) {
            hasValue = true;
            value = neg ? -n->value : n->value;
            cur.i = n->end;
        }
    } else if (op != '+' && op != '-' && op != '/') {
        throw Failure{3};
    }
    Jog(addressedMotor_, op, hasValue, value);
}

void VirtualController::SelectProgram(Cursor& cur, char) {
    auto n = Integer(cur.s, cur.i);
    if (!n) throw Failure{3};
    program_ = *n;
}

// Only 'K' aborts everything; 'A' and 'Q' stop program motion only.
void VirtualController::AbortCommand(Cursor&, char c) {
    Abort(c == 'K');
}

void VirtualController::RunCommand(Cursor&, char) {
    Run();
}

void VirtualController::HoldCommand(Cursor&, char) {
    SetVar('M', 912, 1);
}

// CLOSE ends rotary gathering, a program or PLC body and compensation input all at once.
void VirtualController::CloseCommand(Cursor&, std::string_view) {
    rotOpen_ = false;
    definingBuffer_ = false;
    compRemaining_ = 0;
}

void VirtualController::OpenCommand(Cursor& cur, std::string_view) {
    const std::string_view what = Word(cur.s, cur.i);
    if (what == "ROT" || what == "ROTARY") {
        // The rotary buffer must have been defined first, otherwise error 20.
        if (!rotDefined_) throw Failure{20};
        rotOpen_ = true;
    } else if (what == "PROG" || what == "PLC") {
        // The program or PLC number is checked but not kept; words are then skipped until CLOSE.
        if (!Integer(cur.s, cur.i)) throw Failure{3};
        definingBuffer_ = true;
    } else {
        throw Failure{3};
    }
}

void VirtualController::DefineCommand(Cursor& cur, std::string_view) {
    const std::string_view what = Word(cur.s, cur.i);
    if (what == "ROT" || what == "ROTARY") {
        auto n = Integer(cur.s, cur.i);
        if (!n || *n <= 0) throw Failure{3};
        rotDefined_ = true;
        // Redefining empties the buffer; "DEFINE ROT 50" allows 50 entries.
        rotCapacity_ = *n;
        rot_.clear();
    } else if (what == "COMP") {
        auto n = Integer(cur.s, cur.i);
        if (!n || *n <= 0) throw Failure{3};
        while (cur.i < cur.s.size() && cur.s[cur.i] != ' ')
            ++cur.i; // ",length" and sources
        // The table belongs to the motor addressed now; the next compRemaining_ numbers, on this
        // or later lines, fill it.
        compMotor_ = addressedMotor_;
        compTables_[compMotor_].clear();
        compRemaining_ = *n;
    } else if (what == "GATHER" || what == "TBUF" || what == "LOOKAHEAD") {
        // The size is read and dropped, and a missing number is not an error.
        Integer(cur.s, cur.i);
    } else {
        throw Failure{3};
    }
}

void VirtualController::DeleteCommand(Cursor& cur, std::string_view) {
    const std::string_view what = Word(cur.s, cur.i);
    if (what == "ROT" || what == "ROTARY") {
        // Deleting the buffer while program 0 runs is error 1.
        if (running_ && program_ == 0) throw Failure{1};
        rotDefined_ = rotOpen_ = false;
        rot_.clear();
    } else if (what == "COMP") {
        compTables_.erase(addressedMotor_);
    } else if (what != "GATHER" && what != "TRACE" && what != "TBUF" && what != "PLCC" &&
               what != "LOOKAHEAD") {
        throw Failure{3};
    }
}

void VirtualController::EnableCommand(Cursor& cur, std::string_view word) {
    // Only the first letter counts: ENABLE or ENA turns on, DISABLE or DIS off.
    const bool on = word[0] == 'E';
    const std::string_view what = Word(cur.s, cur.i);
    if (what != "PLC" && what != "PLCC") throw Failure{3};
    // A comma list such as "ENABLE PLC 15,16" is taken; PLCC numbers are checked but change
    // nothing.
    do {
        if (cur.Next(',')) ++cur.i;
        auto n = Integer(cur.s, cur.i);
        if (!n || *n < 0 || *n >= static_cast<int>(plcs_.size())) throw Failure{3};
        if (what == "PLC") EnablePlc(*n, on);
    } while (cur.Next(','));
}

void VirtualController::PendingQuery(Cursor& cur, std::string_view) {
    cur.Reply(FormatValue(PendingLines()));
}

void VirtualController::MemoryQuery(Cursor& cur, std::string_view) {
    // The form is ':' then '$' and an address expression, with variables read as 0, optionally
    // followed by ',' and a count from 1 to 32.
    if (!cur.Next(':')) throw Failure{3};
    ++cur.i;
    if (!cur.Next('$')) throw Failure{3};
    auto addr = EvalExpression(cur.s, cur.i, [](char, int) { return 0.0; });
    if (!addr) throw Failure{3};
    cur.i = addr->end;
    int count = 1;
    if (cur.Next(',')) {
        ++cur.i;
        auto n = Integer(cur.s, cur.i);
        if (!n || *n < 1 || *n > 32) throw Failure{3};
        count = *n;
    }
    cur.Reply(MemoryRead(static_cast<std::uint32_t>(addr->value), count));
}

void VirtualController::AcceptCommand(Cursor&, std::string_view) {
    // Nothing to keep beyond this session.
}

// A motor whose I-variable n*100 is 0, or that is released, ignores jog commands.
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
        // Relative to the current position: at position 5, "J^-10" targets -5.
        m.target = m.pos + (hasValue ? value : 0);
        break;
    default:
        break;
    }
}

// Numbers out of range are ignored; only PLCs 15 to 18 have side effects, and only when their
// state changes.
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
    // PLC 16, for example, gives motor 2, gain variable I230 and P-variable P110.
    int gain = motor * 100 + 30;
    if (on) {
        SetVar('P', 100 + 10 * (motor - 1), 0);
        // The gain is saved before being zeroed so that switching the PLC off restores it.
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

// After each command line, a motor whose release PLC is on and whose P-variable is nonzero is
// re-engaged: with PLC 15 on, setting P100 to 1 switches PLC 15 off and restores motor 1's gain.
void VirtualController::ServicePlcs() {
    for (int motor = 1; motor <= 4; ++motor)
        if (plcs_[static_cast<std::size_t>(motor) + 14] && Var('P', 100 + 10 * (motor - 1)) != 0)
            EnablePlc(14 + motor, false);
}

// Always clears the program queue, the current line, the segment and the dwell and homing timers;
// motors in program mode go idle, and with everything set every motor not Free does too.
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

// Ignored while running. Program 900 starts homing of motors 1 to 3, program 0 runs the rotary
// buffer only when one is defined, and any other number does nothing.
void VirtualController::Run() {
    if (running_) return;
    if (program_ == 900) {
        running_ = true;
        // With homeDelayMs_ at 0 or below a tiny positive time is used, so homingLeftMs_ is never
        // zero when homing starts.
        homingLeftMs_ = homeDelayMs_ > 0 ? homeDelayMs_ : 1e-6;
        for (int n = 1; n <= 3; ++n) {
            SimMotor& m = motors_[static_cast<std::size_t>(n - 1)];
            if (m.mode != SimMotor::Mode::Free) m.mode = SimMotor::Mode::Idle;
            m.velocity = 0;
            m.homeComplete = false;
            // Only motors whose I-variable n*100 is nonzero home; Free motors keep their mode but
            // still have their velocity zeroed.
            m.homing = Var('I', n * 100) != 0;
            m.homeFrom = m.pos;
        }
    } else if (program_ == 0) {
        if (!rotDefined_) return;
        running_ = true;
    }
}

} // namespace kvn::sim
