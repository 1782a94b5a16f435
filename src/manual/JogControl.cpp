/*
 * Keeps the velocity, step and target boxes and the sliders of three axes, and turns the
 * operator's actions into controller commands through the host. Each motion reads the boxes it
 * needs through Number, which refuses text that is not a number. It then checks the end against
 * the limits with InsideTravel. Only after that are the jog speed and move commands sent, each
 * motion followed by MotionSent. Box edits pass through SetBox, whose change handling stops the
 * jog, sends a velocity's jog speed and stores numeric texts under "ManualControl". Held jogs are
 * recorded per axis so that a release, or a bounded reissue, can act on them.
 */
#include "manual/JogControl.h"

#include <algorithm>
#include <cmath>

#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "controller/ManualCommands.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "util/NumberInput.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

// The controller's jog speed is in counts per millisecond; the operator's velocity in
// metres per minute.
constexpr double kPerMinute = 0.016666667;
// X and Y jog no faster than this, whatever is typed.
constexpr double kMaxXyVelocity = 50;

// The Move box is stored under "Move" but named "Target" to the operator.
const char* const kBoxKeys[3] = {"Velocity", "Step", "Move"};
const char* const kBoxNames[3] = {"Velocity", "Step", "Target"};
const char* const kTitle = "Manual Control";
const char* const kNothingSent = "\n\nNothing was sent to the controller.";

std::string KeyOf(int axis, AxisBox box) {
    // KeyOf(1, AxisBox::Step) gives "YStep".
    return std::string(1, LetterOf(axis)) + kBoxKeys[static_cast<int>(box)];
}

// Slider values: nearest integer, halves to even.
int RoundEven(double v) {
    // Values that are not finite become 0, and the clamp keeps the cast within int. With the
    // default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -2.0e9, 2.0e9);
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

std::string BoxName(int axis, AxisBox box) {
    return std::string(1, LetterOf(axis)) + " " + kBoxNames[static_cast<int>(box)];
}

std::string JogControl::Send(const std::string& command) {
    return mc_.Host().Send(command);
}

bool JogControl::BoxHoldsNumber(int axis, AxisBox box) const {
    // A silent check: unlike Number, it neither marks the box nor messages the operator.
    return StrictNum(Box(axis, box)).has_value();
}

void JogControl::Refuse(int axis, AxisBox box, const std::string& why) {
    // The signal goes out before the message, so the page can mark the box while the operator
    // reads why.
    emit mc_.boxRefused(axis, static_cast<int>(box));
    mc_.Host().Message(BoxName(axis, box) + ": " + why + kNothingSent, kTitle);
}

std::optional<double> JogControl::Number(int axis, AxisBox box) {
    const std::string& text = Box(axis, box);
    // The reason NotANumber gives becomes the text of the refusal.
    if (auto why = NotANumber(text)) {
        Refuse(axis, box, *why);
        return std::nullopt;
    }
    return StrictNum(text);
}

std::optional<double> JogControl::Velocity(int axis) {
    return Number(axis, AxisBox::Velocity);
}

bool JogControl::InsideTravel(int axis, AxisBox box, double end, const std::string& what) {
    const LimitsRec& lim = mc_.Host().Limits();
    const double lo = lim.NegLim[axis], hi = lim.PosLim[axis];
    // A hair's tolerance: a target typed as the limit itself is inside.
    const double eps = 1e-9 * std::max(1.0, std::fabs(end));
    const std::string a(1, LetterOf(axis));
    if (end > hi + eps) {
        Refuse(axis, box,
               what + " lies beyond the positive limit " + NumTextTrim(hi) + " of " + a + ".");
        return false;
    }
    // NaN fails both comparisons, so it is caught by the isfinite test and reported against the
    // negative limit. Infinities are caught by the comparisons themselves.
    if (end < lo - eps || !std::isfinite(end)) {
        Refuse(axis, box,
               what + " lies beyond the negative limit " + NumTextTrim(lo) + " of " + a + ".");
        return false;
    }
    return true;
}

std::string JogControl::JogSpeedText(int axis, double v) const {
    // For v = 10 and resolution 1000: 10 x 1000 x 0.016666667 = 166.66667.
    return NumText(v * mc_.Host().Resolution(axis) * kPerMinute);
}

void JogControl::SetBox(int axis, AxisBox box, const std::string& text) {
    std::string& current = boxes_[static_cast<size_t>(axis)][static_cast<size_t>(box)];
    // Identical text returns at once, so setting a box to its own value neither stops the jog nor
    // sends anything.
    if (current == text) return;
    current = text;
    emit mc_.boxChanged(axis, static_cast<int>(box));
    BoxChanged(axis, box);
}

void JogControl::BoxChanged(int axis, AxisBox box) {
    // Every effective edit stops the jog first, even one whose text is no number.
    mc_.JogStop();
    // Text that is no number is neither sent nor stored: the box shows it marked, and a
    // motion that needs it is refused.
    const std::optional<double> value = StrictNum(Box(axis, box));
    if (!value) return;
    if (box == AxisBox::Velocity) {
        // Z has no cap. Typing 75 for X becomes 50, and the 75 is never sent or stored.
        if (axis != 2 && *value > kMaxXyVelocity) {
            SetBox(axis, box, "50"); // its own change handling sends and stores the 50
            return;
        }
        Send(dialect::JogSpeed(axis, JogSpeedText(axis, *value)));
    }
    // Step and Move boxes are only stored; only the velocity box sends anything.
    WriteIni("ManualControl", KeyOf(axis, box), Box(axis, box));
}

void JogControl::SetSliderValue(int axis, bool velocity, double value) {
    SliderState& s = (velocity ? velSliders_ : posSliders_)[static_cast<size_t>(axis)];
    // A value outside the range (a fresh home has no stored velocities) is shown at the
    // nearest end; the box keeps its own value.
    s.value = std::clamp(RoundEven(value), s.min, s.max);
}

void JogControl::VelocityBoxLeft(int axis) {
    const double v = StrictNum(Box(axis, AxisBox::Velocity)).value_or(0);
    // The Y velocity slider works on negative values, so a Y box of 12 puts the slider at -12.
    SetSliderValue(axis, true, axis == 1 ? -v : v);
    emit mc_.slidersChanged();
}

void JogControl::SliderDragged(int axis, bool velocity, int value) {
    SliderState& s = (velocity ? velSliders_ : posSliders_)[static_cast<size_t>(axis)];
    s.value = std::clamp(value, s.min, s.max);
    // The reverse of VelocityBoxLeft: a Y velocity slider at -12 writes "12" into the box.
    const int shown = velocity && axis == 1 ? -s.value : s.value;
    SetBox(axis, velocity ? AxisBox::Velocity : AxisBox::Move, std::to_string(shown));
}

void JogControl::EnterPage() {
    const LimitsRec& lim = mc_.Host().Limits();
    for (int a = 0; a < 3; ++a) {
        SliderState& pos = posSliders_[static_cast<size_t>(a)];
        pos.min = RoundEven(lim.NegLim[a]);
        // The maximum is never below the minimum, so limits given the wrong way round collapse to
        // a single point.
        pos.max = std::max(pos.min, RoundEven(lim.PosLim[a]));
        SliderState& vel = velSliders_[static_cast<size_t>(a)];
        const int top = RoundEven(lim.PosVel[a]);
        if (a == 1) {
            // With PosVel 40, Y's range is -40..-1 and X's and Z's is 1..40. A top below 1 still
            // leaves the value 1 (or -1).
            vel.min = std::min(-top, -1);
            vel.max = -1;
        } else {
            vel.min = 1;
            vel.max = std::max(top, 1);
        }
    }
    auto value = [this](int a, AxisBox b) { return StrictNum(Box(a, b)).value_or(0); };
    // Each SetBox runs the change handling, so restored velocities are sent to the controller and
    // written back to the file. The sliders are set only after all three velocities are in place.
    for (int a = 0; a < 3; ++a)
        SetBox(a, AxisBox::Velocity, ReadIni("ManualControl", KeyOf(a, AxisBox::Velocity)));
    for (int a = 0; a < 3; ++a) {
        const double v = value(a, AxisBox::Velocity);
        SetSliderValue(a, true, a == 1 ? -v : v);
    }
    for (int a = 0; a < 3; ++a)
        SetBox(a, AxisBox::Step, ReadIni("ManualControl", KeyOf(a, AxisBox::Step)));
    for (int a = 0; a < 3; ++a)
        SetBox(a, AxisBox::Move, ReadIni("ManualControl", KeyOf(a, AxisBox::Move)));
    for (int a = 0; a < 3; ++a)
        SetSliderValue(a, false, value(a, AxisBox::Move));
    emit mc_.slidersChanged();
    emit mc_.focusStopRequested();
}

void JogControl::Step(int axis, bool back) {
    // Y steps back at the speed its box last sent.
    const bool sendsSpeed = !(back && axis == 1);
    std::optional<double> v;
    // The velocity is read, and may be refused, before the step distance.
    if (sendsSpeed && !(v = Velocity(axis))) return;
    const std::optional<double> d = Number(axis, AxisBox::Step);
    if (!d) return;
    // Without a reported position the end of the step cannot be checked, so the step is refused.
    const auto at = mc_.PresentPositions();
    if (!at) {
        Refuse(axis, AxisBox::Step,
               "the present position of " + std::string(1, LetterOf(axis)) +
                   " is not known (the controller gave no report).");
        return;
    }
    const double from = (*at)[static_cast<size_t>(axis)];
    // A step of 100 from 5850 ends at 5950. The message then reads "the step of 100 from 5850
    // would end at 5950, which lies beyond ...".
    const double end = back ? from - *d : from + *d;
    if (!InsideTravel(axis, AxisBox::Step, end,
                      std::string("the step of ") + (back ? "-" : "") + NumTextTrim(*d) + " from " +
                          NumTextTrim(from) + " would end at " + NumTextTrim(end) + ", which"))
        return;
    if (sendsSpeed) Send(dialect::JogSpeed(axis, JogSpeedText(axis, *v)));
    // The distance goes out in counts, with the direction carried by back.
    Send(dialect::StepAxis(axis, back, *d * mc_.Host().Resolution(axis)));
    mc_.MotionSent();
    emit mc_.focusStopRequested();
}

void JogControl::StepPlus(int axis) {
    Step(axis, false);
}

void JogControl::StepMinus(int axis) {
    Step(axis, true);
}

void JogControl::MoveTo(int axis) {
    const std::optional<double> v = Velocity(axis);
    if (!v) return;
    const std::optional<double> p = Number(axis, AxisBox::Move);
    // The target must be a number inside the travel before the speed or the move is sent.
    if (!p || !InsideTravel(axis, AxisBox::Move, *p, NumTextTrim(*p))) return;
    Send(dialect::JogSpeed(axis, JogSpeedText(axis, *v)));
    Send(dialect::MoveAxisTo(axis, *p * mc_.Host().Resolution(axis)));
    mc_.MotionSent();
    emit mc_.focusStopRequested();
}

bool JogControl::StartJog(int axis, bool negative, bool upDown) {
    const std::optional<double> v = Velocity(axis);
    if (!v) return false;
    const std::string speed = dialect::JogSpeed(axis, JogSpeedText(axis, *v));
    // For the up-down control the speed command is wrapped in AtFullFeed; for a key jog the jog
    // command is wrapped instead.
    Send(upDown ? dialect::AtFullFeed(speed) : speed);
    HeldJog held;
    held.negative = negative;
    held.upDown = upDown;
    if (mc_.Mode() == JogMode::Bounded) {
        // One piece is the distance covered in kPieceMs at the jog speed: 166.67 counts per ms for
        // v = 10 and resolution 1000, times kPieceMs.
        held.pieceCounts = *v * mc_.Host().Resolution(axis) * kPerMinute * ManualControl::kPieceMs;
        Send(dialect::StepAxis(axis, negative, held.pieceCounts));
    } else {
        const std::string jog = dialect::JogAxis(axis, negative);
        Send(upDown ? jog : dialect::AtFullFeed(jog));
    }
    // The jog is recorded only after its commands went out, so a refused velocity leaves the
    // previous record unchanged.
    held_[static_cast<size_t>(axis)] = held;
    mc_.MotionSent();
    if (mc_.Mode() == JogMode::Bounded) mc_.StartReissue();
    return true;
}

void JogControl::ReissueHeld() {
    for (int axis = 0; axis < 3; ++axis) {
        const auto& h = held_[static_cast<size_t>(axis)];
        // Continuous jogs keep pieceCounts 0 and are skipped, as is a bounded jog at zero
        // velocity.
        if (!h || h->pieceCounts <= 0) continue;
        Send(dialect::StepAxis(axis, h->negative, h->pieceCounts));
        mc_.MotionSent();
    }
}

void JogControl::UpDownPressed(int axis, bool firstHalf) {
    bool negative = firstHalf;
    // With the front reference, Y grows towards the operator: the upper arrow jogs Y plus.
    if (axis == 1 && mc_.Host().FrontRef()) negative = !negative;
    StartJog(axis, negative, true);
}

void JogControl::UpDownReleased(int axis) {
    // A refused press left nothing to stop.
    if (!held_[static_cast<size_t>(axis)]) return;
    // The record is cleared before the stop goes out, so a second release sends nothing.
    held_[static_cast<size_t>(axis)].reset();
    Send(dialect::StopAxis(axis));
    mc_.MotionSent(); // a stop that did not arrive is owed
}

std::optional<JogControl::KeyJog> JogControl::KeyJogOf(int key, Qt::KeyboardModifiers mods,
                                                       int xyzPage, bool front) {
    // The keypad flag is ignored, so the keypad's arrows jog too.
    const Qt::KeyboardModifiers held = mods & ~Qt::KeypadModifier;
    // Ctrl must be held, and Shift or Alt cancels the jog.
    if (!(held & Qt::ControlModifier) || (held & (Qt::ShiftModifier | Qt::AltModifier)))
        return std::nullopt;
    KeyJog j;
    bool plus = false;
    if (xyzPage == 0) {
        // Up jogs Y plus with the front reference and Y minus without it. On the Z page, Up jogs Z
        // minus.
        if (key == Qt::Key_Up) j.axis = 1, plus = front;
        if (key == Qt::Key_Down) j.axis = 1, plus = !front;
        if (key == Qt::Key_Right) j.axis = 0, plus = true;
        if (key == Qt::Key_Left) j.axis = 0, plus = false;
    } else if (xyzPage == 1) {
        if (key == Qt::Key_Up) j.axis = 2, plus = false;
        if (key == Qt::Key_Down) j.axis = 2, plus = true;
    }
    // Any other key leaves the axis at -1 and gives nothing.
    if (j.axis < 0) return std::nullopt;
    j.negative = !plus;
    return j;
}

bool JogControl::StartKeyJog(const KeyJog& jog) {
    // A key jog is never an up-down jog.
    return StartJog(jog.axis, jog.negative, false);
}

} // namespace kvn
