#include "manual/OpenLoop.h"

#include <algorithm>
#include <cmath>

#include "controller/ManualCommands.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

// Full output of the controller's 16-bit output register, per cent.
constexpr double kPerCent = 327.67;

} // namespace

void OpenLoop::SetFree(int i, bool on) {
    FreeAxisState& a = axes_[static_cast<size_t>(i)];
    if (a.free == on) return;
    a.free = on;
    emit mc_.freeChanged(i);
    if (on) {
        mc_.Host().Send(dialect::ReleaseMotor(i + 1));
        return;
    }
    SetValue(i, "0");
    a.move = 0;
    emit mc_.freeChanged(i);
    mc_.Host().Send(dialect::EndOpenLoop(i + 1));
}

void OpenLoop::SetValue(int i, const std::string& text) {
    FreeAxisState& a = axes_[static_cast<size_t>(i)];
    if (a.value == text) return;
    a.value = text;
    emit mc_.freeChanged(i);
    ValueChanged(i);
}

bool OpenLoop::ValueHoldsNumber(int i) const {
    return StrictNum(Axis(i).value).has_value();
}

void OpenLoop::Step(int i, int delta) {
    FreeAxisState& a = axes_[static_cast<size_t>(i)];
    if (!a.free) return;
    a.move += delta;
    const double v = std::clamp(StrictNum(a.value).value_or(0) + delta, -100.0, 100.0);
    SetValue(i, NumTextTrim(v));
}

void OpenLoop::ValueChanged(int i) {
    // A text that is no number drives nothing: the output stays as last sent, the box marked.
    const std::optional<double> typed = StrictNum(Axis(i).value);
    if (!typed) return;
    const double value = *typed;
    if (std::fabs(value) > 100) {
        SetValue(i, NumText(value < 0 ? -100.0 : 100.0)); // writes the limited value
        return;
    }
    ManualHost& h = mc_.Host();
    const int motor = i + 1;
    const double output = value * kPerCent;
    if (h.Send(dialect::MotorActivationQuery(motor)) == "0") {
        h.Send(dialect::SetOutputRegister(motor, output)); // an inactive motor
        return;
    }
    // An active motor is driven through its output bias, and only while its PLC holds the
    // gain at 0; under position control nothing is written.
    if (h.Send(dialect::ProportionalGainQuery(motor)) != "0") return;
    h.Send(dialect::SetOutputBias(motor, output));
}

void OpenLoop::ClearFree() {
    for (int i = 0; i < 4; ++i) {
        SetFree(i, false);
        mc_.Host().Send(dialect::EndOpenLoop(i + 1));
    }
}

} // namespace kvn
