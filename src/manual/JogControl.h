#pragma once
// Jogging, steps and moves of X, Y and Z (motors 1, 2, 3): the velocity, step-distance and
// target boxes with their keys of "ManualControl", the six sliders, the Step, Move To and
// up-down controls and the keyboard jog. Box texts are kept as typed; numbers are read from
// them with LeadNum at the moment they are used.
#include <QtCore/qnamespace.h>

#include <array>
#include <string>

namespace kvn {

class ManualControl;

enum class AxisBox { Velocity = 0, Step = 1, Move = 2 };

struct SliderState {
    int min = 0, max = 0, value = 0;
};

class JogControl {
  public:
    explicit JogControl(ManualControl& mc) : mc_(mc) {}

    const std::string& Box(int axis, AxisBox box) const {
        return boxes_[static_cast<size_t>(axis)][static_cast<size_t>(box)];
    }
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
    // Ctrl + arrow on the "X Y" (xyzPage 0) or "Z " (1) page; true when a jog went out.
    bool KeyboardJog(int key, Qt::KeyboardModifiers mods, int xyzPage);

    // A jog is running that only a release event ends (up-down or arrow key held).
    bool JogHeld() const { return jogHeld_; }
    void ClearJogHeld() { jogHeld_ = false; }

    // The jog speed of an axis from its velocity box: V x R x 0.016666667, as NumText.
    std::string JogSpeedText(int axis) const;

  private:
    void BoxChanged(int axis, AxisBox box);
    void SetSliderValue(int axis, bool velocity, double value);
    std::string Send(const std::string& command);
    void SendJogSpeed(int axis);
    double Value(int axis, AxisBox box) const;
    // A step or move box in encoder counts of its axis.
    double Counts(int axis, AxisBox box) const;

    ManualControl& mc_;
    std::array<std::array<std::string, 3>, 3> boxes_{{{"0.00", "0.00", "0.00"},
                                                      {"0.00", "0.00", "0.00"},
                                                      {"0.00", "0.00", "0.00"}}};
    std::array<SliderState, 3> velSliders_{}, posSliders_{};
    bool jogHeld_ = false;
};

// The letter of an axis (0, 1, 2).
inline char LetterOf(int axis) { return static_cast<char>('X' + axis); }

} // namespace kvn
