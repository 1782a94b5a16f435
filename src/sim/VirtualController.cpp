/*
 * Models the controller's variable store, motor and coordinate-system status words,
 * control-character replies, memory reads of the I/O bits and the simulated clock. The constructor
 * sizes the four variable banks before PowerOn, which resets them along with the motors, buffer
 * and program state but keeps inputs M501..M532. SetVar applies side effects, such as leaving the
 * not-initialised state or servicing the PLCs. Advance steps the program, the motors, the I/O and
 * the homing countdown in that order, and only then the clock.
 */
#include "sim/VirtualController.h"

#include "sim/SimText.h"

#include <cmath>

namespace kvn::sim {
namespace {

int KindIndex(char kind) {
    switch (kind) {
    case 'I':
    case 'i':
        return 0;
    case 'P':
    case 'p':
        return 1;
    case 'M':
    case 'm':
        return 2;
    case 'Q':
    case 'q':
        return 3;
    default:
        return -1;
    }
}

std::uint32_t Bit(bool on, int n) {
    return on ? (1u << n) : 0u;
}

} // namespace

VirtualController::VirtualController() {
    // Each bank must hold kVarCount entries before PowerOn, which copies the inputs out of bank M
    // at fixed offsets.
    for (auto& v : vars_)
        v.assign(kVarCount, 0.0);
    PowerOn();
    SetIoWiring(DemoIoWiring());
}

void VirtualController::PowerOn() {
    // Inputs are wiring, not controller memory: a reset leaves them as they are.
    std::vector<double> inputs(vars_[2].begin() + 501, vars_[2].begin() + 533);
    for (auto& v : vars_)
        std::fill(v.begin(), v.end(), 0.0);
    std::copy(inputs.begin(), inputs.end(), vars_[2].begin() + 501);
    for (int m = 1; m <= kMotors; ++m) {
        // Motors 1 to 3 come up activated (I100, I200 and I300 are 1) and the others do not;
        // MotorStatus reads this flag as bit 23.
        double& active = vars_[0][static_cast<std::size_t>(m * 100)];
        active = m <= 3 ? 1 : 0;
        vars_[0][static_cast<std::size_t>(m * 100 + 16)] = 10; // max velocity, counts/ms
        vars_[0][static_cast<std::size_t>(m * 100 + 22)] = 10; // jog speed, counts/ms
        vars_[0][static_cast<std::size_t>(m * 100 + 30)] = 2000;
        SimMotor& motor = motors_[static_cast<std::size_t>(m - 1)];
        motor.mode = SimMotor::Mode::Idle;
        motor.velocity = 0;
        motor.homeComplete = motor.homing = motor.released = false;
        motor.posLimit = motor.negLimit = false;
    }
    std::fill(plcs_.begin(), plcs_.end(), false);
    compTables_.clear();
    rotDefined_ = rotOpen_ = false;
    rot_.clear();
    actions_.clear();
    running_ = lineActive_ = false;
    seg_ = Segment{};
    dwellLeftMs_ = homingLeftMs_ = 0;
    program_ = 0;
    override_ = 100;
    notInitialised_ = true;
    definingBuffer_ = false;
    compRemaining_ = 0;
}

double VirtualController::Var(char kind, int number) const {
    int k = KindIndex(kind);
    // Unknown kinds and numbers outside 0..kVarCount-1 read as 0, and SetVar ignores them.
    if (k < 0 || number < 0 || number >= kVarCount) return 0;
    return vars_[static_cast<std::size_t>(k)][static_cast<std::size_t>(number)];
}

void VirtualController::SetVar(char kind, int number, double value) {
    int k = KindIndex(kind);
    if (k < 0 || number < 0 || number >= kVarCount) return;
    vars_[static_cast<std::size_t>(k)][static_cast<std::size_t>(number)] = value;
    // Only setting M999 to exactly 171 clears the not-initialised bit of GlobalStatus; PowerOn
    // sets it again.
    if (k == 2 && number == 999 && value == 171) notInitialised_ = false;
    // Writing any of P100..P130 runs the PLCs at once, without moving the clock.
    if (k == 1 && number >= 100 && number <= 130) ServicePlcs();
}

void VirtualController::SetCountsPerMm(int axis, double counts) {
    if (axis >= 1 && axis <= 3 && counts > 0)
        countsPerMm_[static_cast<std::size_t>(axis - 1)] = counts;
}

int VirtualController::PendingLines() const {
    // Lines still queued in the rotary buffer, plus one for a line being executed.
    return static_cast<int>(rot_.size()) + (lineActive_ ? 1 : 0);
}

bool VirtualController::PlcEnabled(int n) const {
    return n >= 0 && n < static_cast<int>(plcs_.size()) && plcs_[static_cast<std::size_t>(n)];
}

const std::vector<double>& VirtualController::CompTable(int motor) const {
    // A missing table returns one shared empty vector, so the reference stays valid for any motor
    // number.
    static const std::vector<double> kEmpty;
    auto it = compTables_.find(motor);
    return it == compTables_.end() ? kEmpty : it->second;
}

std::string VirtualController::MotorStatus(int n) const {
    // Motors out of range report all zeros, "000000000000".
    if (n < 1 || n > kMotors) return Hex12(0u, 0u);
    const SimMotor& m = Motor(n);
    bool active = Var('I', n * 100) != 0;
    // Motors 1 to 3 also count as moving while a coordinated segment runs, which clears bits 13 of
    // word 1 and 0 of word 2.
    bool moving = m.mode != SimMotor::Mode::Idle || (n <= 3 && seg_.active);
    std::uint32_t w1 = Bit(active, 23) | Bit(m.negLimit, 22) | Bit(m.posLimit, 21) |
                       Bit(m.released || !active, 18) | Bit(!moving, 13) | Bit(m.homing, 10);
    std::uint32_t w2 =
        Bit(m.posLimit || m.negLimit, 11) | Bit(m.homeComplete, 10) | Bit(active && !moving, 0);
    return Hex12(w1, w2);
}

std::string VirtualController::CsStatus() const {
    bool moving = seg_.active;
    for (int n = 1; n <= 3; ++n)
        moving = moving || Motor(n).mode != SimMotor::Mode::Idle;
    // Bit 3 follows M912 only while a program runs.
    std::uint32_t w1 = Bit(running_, 0) | Bit(running_ && Var('M', 912) != 0, 3) | Bit(rotOpen_, 4);
    return Hex12(w1, Bit(!moving, 0));
}

std::string VirtualController::GlobalStatus() const {
    return Hex12(Bit(notInitialised_, 13), 0u);
}

std::string VirtualController::ControlChar(int code) {
    ++commands_;
    std::string reply;
    // Replies with one value per motor, rounded to one decimal (12.345 gives round(123.45)/10 =
    // 12.3), separated by blanks and ended by a carriage return.
    auto list = [&](auto value) {
        for (int n = 1; n <= kMotors; ++n) {
            if (n > 1) reply += ' ';
            reply += FormatValue(std::round(value(Motor(n)) * 10) / 10);
        }
        reply += kCr;
    };
    // Codes 1, 4 and 11, and any code not listed, reply with the acknowledge alone.
    switch (code) {
    case 1:
        Abort(true);
        break;
    case 2:
        for (int n = 1; n <= kMotors; ++n)
            reply += MotorStatus(n) + kCr;
        break;
    case 3:
        reply += CsStatus() + kCr;
        break;
    case 4:
        for (std::size_t n = 0; n < plcs_.size(); ++n)
            EnablePlc(static_cast<int>(n), false);
        break;
    case 6:
        // Code 6 reports half the velocity of the last step.
        list([](const SimMotor& m) { return m.velocity * 0.5; });
        break;
    case 7:
        reply += GlobalStatus() + kCr;
        break;
    case 11:
        Abort(true);
        break;
    case 16:
        list([](const SimMotor& m) { return m.pos; });
        break;
    case 22:
        list([](const SimMotor& m) { return m.velocity; });
        break;
    default:
        break;
    }
    return reply + kAck;
}

std::string VirtualController::MemoryRead(std::uint32_t address, int words) const {
    std::string out;
    for (int w = 0; w < words; ++w) {
        // The value starts at zero for each word, so an address outside $0770..$0772 reads as
        // "000000000000".
        std::uint64_t value = 0;
        auto bits = [&](int first, int count) {
            for (int b = 0; b < count; ++b)
                if (Var('M', first + b) != 0) value |= 1ull << b;
        };
        std::uint32_t a = address + static_cast<std::uint32_t>(w);
        // $0770 holds inputs M501..M532, $0771 holds outputs M601..M632 and $0772 holds outputs
        // M633..M664, with bit 0 as the first variable of each range.
        if (a == 0x770)
            bits(501, 32);
        else if (a == 0x771)
            bits(601, 32);
        else if (a == 0x772)
            bits(633, 32);
        if (w > 0) out += ' ';
        out += Hex12(value);
    }
    return out;
}

void VirtualController::Advance(double ms) {
    // A zero or negative step services the PLCs but moves nothing and leaves the clock where it
    // is.
    if (ms <= 0) {
        ServicePlcs();
        return;
    }
    AdvanceProgram(ms);
    AdvanceMotors(ms);
    AdvanceIo(ms);
    if (homingLeftMs_ > 0) {
        homingLeftMs_ -= ms;
        // When the home delay runs out, every motor 1 to 3 stops homing. Only activated motors are
        // set to position 0, marked home complete and cleared of limits, and the program-running
        // flag drops.
        if (homingLeftMs_ <= 0) {
            homingLeftMs_ = 0;
            for (int n = 1; n <= 3; ++n) {
                SimMotor& m = motors_[static_cast<std::size_t>(n - 1)];
                m.homing = false;
                if (Var('I', n * 100) == 0) continue;
                m.pos = 0;
                m.homeComplete = true;
                m.posLimit = m.negLimit = false;
            }
            running_ = false;
        }
    }
    now_ += ms;
}

} // namespace kvn::sim
