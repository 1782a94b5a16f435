#include "manual/JogControl.h"

#include <algorithm>
#include <cmath>

#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "controller/ManualCommands.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

// The controller's jog speed is in counts per millisecond; the operator's velocity in
// metres per minute.
constexpr double kPerMinute = 0.016666667;
// X and Y jog no faster than this, whatever is typed.
constexpr double kMaxXyVelocity = 50;

const char* const kBoxKeys[3] = {"Velocity", "Step", "Move"};

std::string KeyOf(int axis, AxisBox box) {
    return std::string(1, LetterOf(axis)) + kBoxKeys[static_cast<int>(box)];
}

// Slider values: nearest integer, halves to even.
int RoundEven(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -2.0e9, 2.0e9);
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

std::string JogControl::Send(const std::string& command) {
    return mc_.Host().ManualSend(command);
}

void JogControl::SendJogSpeed(int axis) {
    Send(dialect::JogSpeed(axis, JogSpeedText(axis)));
}

double JogControl::Value(int axis, AxisBox box) const {
    return LeadNum(Box(axis, box));
}

double JogControl::Counts(int axis, AxisBox box) const {
    return Value(axis, box) * mc_.Host().ManualResolution(axis);
}

std::string JogControl::JogSpeedText(int axis) const {
    return NumText(Value(axis, AxisBox::Velocity) * mc_.Host().ManualResolution(axis) * kPerMinute);
}

void JogControl::SetBox(int axis, AxisBox box, const std::string& text) {
    std::string& current = boxes_[static_cast<size_t>(axis)][static_cast<size_t>(box)];
    if (current == text) return;
    current = text;
    emit mc_.boxChanged(axis, static_cast<int>(box));
    BoxChanged(axis, box);
}

void JogControl::BoxChanged(int axis, AxisBox box) {
    mc_.JogStop();
    if (box == AxisBox::Velocity) {
        if (axis != 2 && Value(axis, box) > kMaxXyVelocity) {
            SetBox(axis, box, "50"); // its own change handling sends and stores the 50
            return;
        }
        SendJogSpeed(axis);
    }
    WriteIni("ManualControl", KeyOf(axis, box), Box(axis, box));
}

void JogControl::SetSliderValue(int axis, bool velocity, double value) {
    SliderState& s = (velocity ? velSliders_ : posSliders_)[static_cast<size_t>(axis)];
    // A value outside the range (a fresh home has no stored velocities) is shown at the
    // nearest end; the box keeps its own value.
    s.value = std::clamp(RoundEven(value), s.min, s.max);
}

void JogControl::VelocityBoxLeft(int axis) {
    const double v = Value(axis, AxisBox::Velocity);
    SetSliderValue(axis, true, axis == 1 ? -v : v);
    emit mc_.slidersChanged();
}

void JogControl::SliderDragged(int axis, bool velocity, int value) {
    SliderState& s = (velocity ? velSliders_ : posSliders_)[static_cast<size_t>(axis)];
    s.value = std::clamp(value, s.min, s.max);
    const int shown = velocity && axis == 1 ? -s.value : s.value;
    SetBox(axis, velocity ? AxisBox::Velocity : AxisBox::Move, std::to_string(shown));
}

void JogControl::EnterPage() {
    const LimitsRec& lim = mc_.Host().ManualLimits();
    for (int a = 0; a < 3; ++a) {
        SliderState& pos = posSliders_[static_cast<size_t>(a)];
        pos.min = RoundEven(lim.NegLim[a]);
        pos.max = std::max(pos.min, RoundEven(lim.PosLim[a]));
        SliderState& vel = velSliders_[static_cast<size_t>(a)];
        const int top = RoundEven(lim.PosVel[a]);
        if (a == 1) {
            vel.min = std::min(-top, -1);
            vel.max = -1;
        } else {
            vel.min = 1;
            vel.max = std::max(top, 1);
        }
    }
    for (int a = 0; a < 3; ++a)
        SetBox(a, AxisBox::Velocity, ReadIni("ManualControl", KeyOf(a, AxisBox::Velocity)));
    for (int a = 0; a < 3; ++a) {
        const double v = Value(a, AxisBox::Velocity);
        SetSliderValue(a, true, a == 1 ? -v : v);
    }
    for (int a = 0; a < 3; ++a)
        SetBox(a, AxisBox::Step, ReadIni("ManualControl", KeyOf(a, AxisBox::Step)));
    for (int a = 0; a < 3; ++a)
        SetBox(a, AxisBox::Move, ReadIni("ManualControl", KeyOf(a, AxisBox::Move)));
    for (int a = 0; a < 3; ++a)
        SetSliderValue(a, false, Value(a, AxisBox::Move));
    emit mc_.slidersChanged();
    emit mc_.focusStopRequested();
}

void JogControl::StepPlus(int axis) {
    SendJogSpeed(axis);
    Send(dialect::StepAxis(axis, false, Counts(axis, AxisBox::Step)));
    emit mc_.focusStopRequested();
}

void JogControl::StepMinus(int axis) {
    // Y steps back at the speed its box last sent.
    if (axis != 1) SendJogSpeed(axis);
    Send(dialect::StepAxis(axis, true, Counts(axis, AxisBox::Step)));
    emit mc_.focusStopRequested();
}

void JogControl::MoveTo(int axis) {
    SendJogSpeed(axis);
    Send(dialect::MoveAxisTo(axis, Counts(axis, AxisBox::Move)));
    emit mc_.focusStopRequested();
}

void JogControl::UpDownPressed(int axis, bool firstHalf) {
    Send(dialect::AtFullFeed(dialect::JogSpeed(axis, JogSpeedText(axis))));
    bool negative = firstHalf;
    // With the front reference, Y grows towards the operator: the upper arrow jogs Y plus.
    if (axis == 1 && mc_.Host().ManualFrontRef()) negative = !negative;
    Send(dialect::JogAxis(axis, negative));
    jogHeld_ = true;
}

void JogControl::UpDownReleased(int axis) {
    Send(dialect::StopAxis(axis));
    jogHeld_ = false;
}

bool JogControl::KeyboardJog(int key, Qt::KeyboardModifiers mods, int xyzPage) {
    const Qt::KeyboardModifiers held = mods & ~Qt::KeypadModifier;
    if (!(held & Qt::ControlModifier) || (held & (Qt::ShiftModifier | Qt::AltModifier)))
        return false;
    int axis = -1;
    bool plus = false;
    const bool front = mc_.Host().ManualFrontRef();
    if (xyzPage == 0) {
        if (key == Qt::Key_Up) axis = 1, plus = front;
        if (key == Qt::Key_Down) axis = 1, plus = !front;
        if (key == Qt::Key_Right) axis = 0, plus = true;
        if (key == Qt::Key_Left) axis = 0, plus = false;
    } else if (xyzPage == 1) {
        if (key == Qt::Key_Up) axis = 2, plus = false;
        if (key == Qt::Key_Down) axis = 2, plus = true;
    }
    if (axis < 0) return false;
    SendJogSpeed(axis);
    Send(dialect::AtFullFeed(dialect::JogAxis(axis, !plus)));
    jogHeld_ = true;
    return true;
}

} // namespace kvn
