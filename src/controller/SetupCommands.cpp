/*
 * Builds the set-up command lines as text. Every motor helper goes through SetMotorSetting, so a
 * fixed setting number from 11 to 16 decides which limit it writes, and the value passes through
 * NumText.
 */
#include "controller/SetupCommands.h"

#include "controller/ControllerDialect.h"
#include "util/Numbers.h"

namespace kvn::dialect {

// Joins the query text from MotorSetting, "=" and the value as given, so the caller chooses how
// the value is formatted.
std::string SetMotorSetting(int motor, int setting, const std::string& value) {
    return MotorSetting(motor, setting) + "=" + value;
}

std::string SetPositioningVelocity(int motor, double velocity) {
    return SetMotorSetting(motor, 16, NumText(velocity));
}
std::string SetNegativeLimit(int motor, double counts) {
    return SetMotorSetting(motor, 14, NumText(counts));
}
std::string SetPositiveLimit(int motor, double counts) {
    return SetMotorSetting(motor, 13, NumText(counts));
}
std::string SetFollowingErrorWarning(int motor, double counts) {
    return SetMotorSetting(motor, 12, NumText(counts));
}
std::string SetFollowingErrorLimit(int motor, double counts) {
    return SetMotorSetting(motor, 11, NumText(counts));
}
std::string SetRoutingVelocity(double velocity) {
    // NumTextTrim leaves out the blank that NumText puts before a number that is not negative, so
    // 2500 gives "P84=2500".
    return "P84=" + NumTextTrim(velocity);
}

std::vector<std::string> ClearCompTables() {
    return {"Delete Gather", "Delete Trace", "Delete Rotary", "#1Delete Comp", "#2Delete Comp"};
}
// For motor 2, count 6 and length "300", the parts "#2", " DEFINE COMP", " 6", "," and "300" give
// "#2 DEFINE COMP 6,300". NumText supplies the blank before the count.
std::string DefineCompTable(int motor, int count, const std::string& length) {
    return "#" + std::to_string(motor) + " DEFINE COMP" + NumText(static_cast<double>(count)) +
           "," + length;
}

std::string IncludeFile(const std::string& path) {
    return "#include\"" + path + "\"";
}

} // namespace kvn::dialect
