#include "controller/ManualCommands.h"

#include "controller/ControllerDialect.h"
#include "util/Numbers.h"

namespace kvn::dialect {
namespace {

// "#1" for axis 0 (X).
std::string Motor(int axis) {
    // Axis 2 (Z) gives "#3".
    return "#" + std::to_string(axis + 1);
}

} // namespace

std::string AtFullFeed(const std::string& command) {
    // The override text is put at the front of the same line, so the controller takes it before
    // the move that follows.
    return Text(Cmd::FullFeedOverride) + command;
}

std::string JogAxis(int axis, bool negative) {
    return Motor(axis) + (negative ? "J-" : "J+");
}
std::string StopAxis(int axis) {
    return Motor(axis) + "J/";
}
std::string StepAxis(int axis, bool back, double counts) {
    return AtFullFeed(Motor(axis) + (back ? "J^-" : "J^") + NumText(counts));
}
std::string MoveAxisTo(int axis, double counts) {
    return AtFullFeed(Motor(axis) + "J=" + NumText(counts));
}

std::string ReleaseMotor(int motor) {
    // Motor 2 names PLC 16.
    return "Ena PLC" + NumText(static_cast<double>(14 + motor));
}
std::string EndOpenLoop(int motor) {
    // Motor 2 gives "P110=1".
    return "P" + std::to_string(90 + 10 * motor) + "=1";
}
std::string MotorActivationQuery(int motor) {
    return MotorSetting(motor, 0);
}
std::string ProportionalGainQuery(int motor) {
    return MotorSetting(motor, 30);
}
std::string SetOutputBias(int motor, double value) {
    return MotorSetting(motor, 29) + "=" + NumText(value);
}
std::string SetOutputRegister(int motor, double value) {
    // Motor 3 gives "M302=" followed by the value.
    return "M" + std::to_string(100 * motor + 2) + "=" + NumText(value);
}

std::string ReadIoWords(int words) {
    return "RHL:$0770," + std::to_string(words);
}
std::string ToggleOutput(int mvar) {
    const std::string m = "M" + std::to_string(mvar);
    // Exclusive-or with 1 flips the bit, so the command needs no knowledge of its present state.
    return m + "=" + m + "^1";
}

} // namespace kvn::dialect
