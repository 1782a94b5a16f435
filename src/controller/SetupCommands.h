#pragma once
// The commands of the set-up pages: the servo settings, the machine limits, the XY corrector
// tables and the include lines of the initialisation download. Motors count from 1 (X); a
// number is written with NumText (a blank before a number that is not negative), a text as
// it stands in its grid. The limits' jog speed is dialect::JogSpeed.
#include <string>
#include <vector>

namespace kvn::dialect {

// "I" + motor + setting + "=" + value: "I230=65000". The query is dialect::MotorSetting.
std::string SetMotorSetting(int motor, int setting, const std::string& value);

// The machine limits, in encoder counts (velocities in counts per millisecond).
std::string SetPositioningVelocity(int motor, double velocity); // "I116="
std::string SetNegativeLimit(int motor, double counts);         // "I114="
std::string SetPositiveLimit(int motor, double counts);         // "I113="
std::string SetFollowingErrorWarning(int motor, double counts); // "I112="
std::string SetFollowingErrorLimit(int motor, double counts);   // "I111="
// The routing velocity the controller's programs read, without the blank: "P84=2500".
std::string SetRoutingVelocity(double velocity);

// The lines a corrector download starts with: the gather, trace and rotary buffers go to make
// room, then the tables of motors 1 and 2.
std::vector<std::string> ClearCompTables();
// The head of motor m's table of `count` values over `length` (the length as typed, without
// blanks): "#2 DEFINE COMP 6,300".
std::string DefineCompTable(int motor, int count, const std::string& length);

// A download line that sends the file at `path` in its place: #include"path".
std::string IncludeFile(const std::string& path);

} // namespace kvn::dialect
