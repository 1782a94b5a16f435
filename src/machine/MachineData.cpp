/*
 * Holds the nine "MachineData" box texts, each paired by position with a key rule in kKeys. It
 * reads them from the configuration file and normalises and stores a box when it is left. Leaving
 * a box with the Absolute rule and a command name also yields a controller command. The change
 * stamp writes date and time to "System" only once armed.
 */
#include "machine/MachineData.h"

#include <array>
#include <cmath>

#include "config/Config.h"
#include "platform/FileTimes.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

// The order must match the boxes array in HorizontalData::Box, which maps a key to its field by
// index.
constexpr std::array<MachineDataKey, 9> kKeys = {{
    {"HorizontalHeadSize", BoxRule::Expression, "", true},
    {"HorizontalHeadClearance", BoxRule::Absolute, "P30=", false},
    {"HorizontalDrillVelocity", BoxRule::Absolute, "P31=", false},
    {"HorizontalDrillVelocitySize", BoxRule::Absolute, "", false},
    {"HorizontalDrillVelocitySmall", BoxRule::Absolute, "", false},
    {"HorizontalRouterSize", BoxRule::Expression, "", true},
    {"HorizontalRouterClearance", BoxRule::Absolute, "P33=", true},
    {"HorizontalRouterVelocity", BoxRule::Absolute, "P34=", true},
    {"ToolClearance", BoxRule::AsTyped, "", false},
}};

} // namespace

std::string* HorizontalData::Box(std::string_view key) {
    std::string* boxes[] = {&headSize,          &headClearance,      &drillVelocity,
                            &drillVelocitySize, &drillVelocitySmall, &routerSize,
                            &routerClearance,   &routerVelocity,     &toolClearance};
    for (size_t i = 0; i < kKeys.size(); ++i)
        if (IEquals(key, kKeys[i].key)) return boxes[i];
    return nullptr;
}

HorizontalData ReadMachineData() {
    HorizontalData data;
    // Every key comes from kKeys, so Box never returns nullptr here.
    for (const auto& k : kKeys)
        *data.Box(k.key) = ReadIni("MachineData", k.key);
    return data;
}

const MachineDataKey* FindMachineDataKey(std::string_view key) {
    for (const auto& k : kKeys)
        if (IEquals(key, k.key)) return &k;
    return nullptr;
}

std::string NormaliseExpression(std::string_view text, const ExprEvaluator::Lookup& lookup) {
    return NumText(ExprEvaluator::Evaluate(text, lookup));
}

std::string NormaliseAbsolute(std::string_view text) {
    return RemoveBlanks(NumText(std::fabs(LeadNum(text))));
}

BoxLeft LeaveMachineDataBox(std::string_view key, std::string_view typed,
                            const ExprEvaluator::Lookup& lookup) {
    BoxLeft result;
    const MachineDataKey* k = FindMachineDataKey(key);
    // A key with no rule is passed back as typed, and nothing is written.
    if (!k) {
        result.text = std::string(typed);
        return result;
    }
    switch (k->rule) {
    case BoxRule::Expression:
        result.text = NormaliseExpression(typed, lookup);
        break;
    case BoxRule::Absolute:
        result.text = NormaliseAbsolute(typed);
        // For HorizontalHeadClearance, typed -12.5 is stored as the text of 12.5, and the command
        // is "P30=" followed by that text. Keys with an empty command name give no command.
        if (*k->command) result.command = std::string(k->command) + result.text;
        break;
    case BoxRule::AsTyped:
        result.text = std::string(typed);
        break;
    }
    WriteIni("MachineData", k->key, result.text);
    return result;
}

bool ChangeStamper::StampChange() {
    // Before Arm, nothing is written and no beep sounds.
    if (!armed_) return false;
    WriteIni("System", "DateChange", TodayText());
    WriteIni("System", "TimeChange", NowText());
    if (beep_) beep_();
    return true;
}

} // namespace kvn
