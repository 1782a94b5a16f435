#pragma once
// The horizontal drilling and routing data and the tool clearance of section "MachineData",
// as the texts of their boxes on the machine-parameters tab; the rule each box follows when it
// is left; and the change stamp that makes compiled programs stale.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ExprEvaluator.h"

namespace kvn {

// The box texts. The compiler reads numbers from them at the moment it needs them.
struct HorizontalData {
    std::string headSize;           // "HorizontalHeadSize"
    std::string headClearance;      // "HorizontalHeadClearance"
    std::string drillVelocity;      // "HorizontalDrillVelocity"
    std::string drillVelocitySize;  // "HorizontalDrillVelocitySize"
    std::string drillVelocitySmall; // "HorizontalDrillVelocitySmall"
    std::string routerSize;         // "HorizontalRouterSize"
    std::string routerClearance;    // "HorizontalRouterClearance"
    std::string routerVelocity;     // "HorizontalRouterVelocity"
    std::string toolClearance;      // "ToolClearance"

    // The box of a key (any case); nullptr for a key that is not one of the nine.
    std::string* Box(std::string_view key);
};

// Fills the boxes from the configuration file.
HorizontalData ReadMachineData();

enum class BoxRule { Expression, Absolute, AsTyped };

struct MachineDataKey {
    const char* key;
    BoxRule rule;
    const char* command; // controller command name ("P30="), or "" for none
    bool stamps;         // editing the box writes the change stamp
};
// The rule of a key of section "MachineData"; nullptr for other keys.
const MachineDataKey* FindMachineDataKey(std::string_view key);

// The three rules applied to a box text when the box is left.
std::string NormaliseExpression(std::string_view text, const ExprEvaluator::Lookup& lookup = {});
std::string NormaliseAbsolute(std::string_view text);

struct BoxLeft {
    std::string text;    // the box's new text, also written to the key
    std::string command; // the controller command to send, or empty
};
// Leaving a box: normalises the text by the key's rule, writes it to the key and gives the
// controller command, if any.
BoxLeft LeaveMachineDataBox(std::string_view key, std::string_view typed,
                            const ExprEvaluator::Lookup& lookup = {});

// The change stamp ("System"/"DateChange" and "TimeChange"). Stamping is armed the first time
// the operator opens the machine-parameters tab, so filling the grids at start-up stamps
// nothing.
class ChangeStamper {
  public:
    void Arm() { armed_ = true; }
    bool Armed() const { return armed_; }
    void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }
    // Writes the stamp and beeps when armed; returns whether it stamped.
    bool StampChange();

  private:
    bool armed_ = false;
    std::function<void()> beep_;
};

} // namespace kvn
