#pragma once
// The servo-loop settings of motors 1 to 3 as a table: fourteen I-variables per motor, one
// row per setting, one column per motor; and the function file "Servo_Parameters" that
// restores them after a controller reset.
#include <string>

#include "platform/Grid.h"

namespace kvn {

inline constexpr const char* kServoGridFile = "ServoPars";
inline constexpr const char* kServoParametersFile = "Servo_Parameters";
inline constexpr int kServoRows = 14;
inline constexpr int kServoMotors = 3;

// The setting number nn of a row (1..14): 19, 29, 30 ... 39, 60, 68.
int ServoSetting(int row);
// "I" + motor + nn, the I-variable of a cell.
std::string ServoVariable(int motor, int row);
// The assignment of a cell's text to it: "I130=" + text.
std::string ServoCommand(int motor, int row, const std::string& text);
// An empty table with its row headings (shown left-aligned) and the axis letters.
Grid MakeServoGrid();
// The text of "Servo_Parameters": per motor ";Servo Data " and the axis letter, fourteen
// assignments of the cell texts as shown, an empty line; one more line end at the end.
std::string BuildServoParameters(const Grid& servoPars);
// True when no cell holds a value.
bool ServoTableEmpty(const Grid& servoPars);

} // namespace kvn
