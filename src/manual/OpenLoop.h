#pragma once
// The "Open Loop" page: each of motors 1 to 4 can be released from its position loop (its
// PLC program 15 to 18) and driven with a fixed output, a percentage of the full output.
#include <array>
#include <string>

namespace kvn {

class ManualControl;

struct FreeAxisState {
    bool free = false;       // the "Free" box
    std::string value = "0"; // FreeVal(i)
    int move = 0;            // FreeMove(i)
};

class OpenLoop {
  public:
    explicit OpenLoop(ManualControl& mc) : mc_(mc) {}

    const FreeAxisState& Axis(int i) const { return axes_[static_cast<size_t>(i)]; }
    // The value box holds a number and nothing else; otherwise nothing is sent for it and
    // the page marks it.
    bool ValueHoldsNumber(int i) const;
    // The "Free" box of motor i + 1 clicked into the given state.
    void SetFree(int i, bool on);
    // The value box changed (operator or program); its handling runs when the text differs.
    void SetValue(int i, const std::string& text);
    // The up-down beside the value box: steps the value by one per cent.
    void Step(int i, int delta);
    // Ends the open-loop state of all four motors.
    void ClearFree();

  private:
    void ValueChanged(int i);

    ManualControl& mc_;
    std::array<FreeAxisState, 4> axes_{};
};

} // namespace kvn
