#pragma once
// Jogging, steps and moves of X, Y and Z (motors 1, 2, 3): the velocity, step-distance and
// target boxes with their keys of "ManualControl", the six sliders, the Step, Move To and
// up-down controls and the keyboard jog. Box texts are kept as typed; a box feeds a motion or
// a setting only while it holds a number and nothing else, and a step or a target only when
// its end lies inside the machine's travel. Anything else is refused: nothing is sent and the
// operator is told why.
#include <QtCore/qnamespace.h>

#include <array>
#include <optional>
#include <string>

namespace kvn {

class ManualControl;

enum class AxisBox { Velocity = 0, Step = 1, Move = 2 };

// How a held key or up-down control jogs. Continuous: one jog that runs until its stop comes.
// Bounded: short relative moves re-issued while the key is held, so that an axis whose
// controller no longer hears the station stops within a fraction of a second.
enum class JogMode { Continuous, Bounded };

struct SliderState {
    int min = 0, max = 0, value = 0;
};

// A jog that only a release (or a stop) ends.
struct HeldJog {
    bool negative = false;
    bool upDown = false;    // held by the up-down control (else by a key)
    double pieceCounts = 0; // bounded jog: the length of each re-issued move
};

class JogControl {
  public:
    explicit JogControl(ManualControl& mc) : mc_(mc) {}

    const std::string& Box(int axis, AxisBox box) const {
        return boxes_[static_cast<size_t>(axis)][static_cast<size_t>(box)];
    }
    // The box holds a number and nothing else (the page marks it when not).
    bool BoxHoldsNumber(int axis, AxisBox box) const;
    // The operator (or the page set-up) changed a box: its change handling runs when the
    // text differs from the one it had.
    void SetBox(int axis, AxisBox box, const std::string& text);
    // The velocity box lost the focus: its slider takes the box's value.
    void VelocityBoxLeft(int axis);
    // A slider dragged to `value`: its box takes the value as integer text (the Y velocity
    // slider works on negative values and gives its magnitude).
    void SliderDragged(int axis, bool velocity, int value);
    const SliderState& Slider(int axis, bool velocity) const {
        return (velocity ? velSliders_ : posSliders_)[static_cast<size_t>(axis)];
    }

    // Page set-up: slider ranges from the limits, boxes from the configuration file.
    void EnterPage();

    void StepPlus(int axis);
    void StepMinus(int axis);
    void MoveTo(int axis);
    // Up-down pressed: `firstHalf` is the left half of the horizontal X control or the upper
    // half of the vertical Y and Z controls.
    void UpDownPressed(int axis, bool firstHalf);
    void UpDownReleased(int axis);
    // The axis and direction Ctrl + arrow jogs on the "X Y" (xyzPage 0) or "Z " (1) page.
    struct KeyJog {
        int axis = -1;
        bool negative = false;
    };
    static std::optional<KeyJog> KeyJogOf(int key, Qt::KeyboardModifiers mods, int xyzPage,
                                          bool frontRef);
    // Starts the keyboard jog; true when it went out.
    bool StartKeyJog(const KeyJog& jog);

    // Held jogs, per axis.
    const std::optional<HeldJog>& Held(int axis) const { return held_[static_cast<size_t>(axis)]; }
    bool JogHeld() const { return held_[0] || held_[1] || held_[2]; }
    void ClearJogHeld() { held_ = {}; }
    // A bounded jog's next piece for every held axis.
    void ReissueHeld();

    // The velocity box of an axis as a number; nullopt (and the operator told) when it holds
    // none.
    std::optional<double> Velocity(int axis);
    // The jog speed of velocity v on an axis: v x R x 0.016666667, as NumText.
    std::string JogSpeedText(int axis, double v) const;
    // Tells the operator that nothing was sent, and why; the box named is marked.
    void Refuse(int axis, AxisBox box, const std::string& why);
    // The end of a move on an axis lies inside the travel; otherwise the operator is told
    // (what names the value: "9000", "the step of 100 from 5850 would end at 5950").
    bool InsideTravel(int axis, AxisBox box, double end, const std::string& what);

  private:
    void BoxChanged(int axis, AxisBox box);
    void SetSliderValue(int axis, bool velocity, double value);
    std::string Send(const std::string& command);
    std::optional<double> Number(int axis, AxisBox box);
    void Step(int axis, bool back);
    bool StartJog(int axis, bool negative, bool upDown);

    ManualControl& mc_;
    std::array<std::array<std::string, 3>, 3> boxes_{
        {{"0.00", "0.00", "0.00"}, {"0.00", "0.00", "0.00"}, {"0.00", "0.00", "0.00"}}};
    std::array<SliderState, 3> velSliders_{}, posSliders_{};
    std::array<std::optional<HeldJog>, 3> held_{};
};

// The letter of an axis (0, 1, 2).
inline char LetterOf(int axis) {
    return static_cast<char>('X' + axis);
}

// The operator's name of a box of an axis: "X Velocity", "Y Step", "Z Target".
std::string BoxName(int axis, AxisBox box);

} // namespace kvn
