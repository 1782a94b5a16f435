/*
 * Maps the fourteen rows of the servo grid to controller setting numbers through kRows, and builds
 * commands and the function-file text from the grid. Row r uses kRows[r-1] and column m is motor
 * m. Row 0 and column 0 hold the headings, so every loop starts at 1. Cell texts go into the
 * commands exactly as they stand.
 */
#include "setup/ServoTable.h"

#include "controller/ControllerDialect.h"
#include "controller/SetupCommands.h"
#include "util/Strings.h"

namespace kvn {

namespace {

struct ServoRow {
    int setting;
    const char* heading;
};

// Entries are rows 1 to 14 in order. With fewer initialisers than kServoRows the rest would be
// zeroed, and more would not compile.
constexpr ServoRow kRows[kServoRows] = {
    {19, "19  Acceleration"},      {29, "29  DAC Offset"},      {30, "30  Proportional Gain"},
    {31, "31  Derivative Gain"},   {32, "32  Vel FF Gain"},     {33, "33  Integral Gain"},
    {34, "34  Integr. Mode"},      {35, "35   Accel. FF Gain"}, {36, "36  Notch Coef. N1"},
    {37, "37  Notch Coef. N2"},    {38, "38  Notch Coef. D1"},  {39, "39  Notch Coef. D2"},
    {60, "60  Cycle Period Ext."}, {68, "68  Friction FF Gain"}};

} // namespace

int ServoSetting(int row) {
    // Rows outside 1..14 give setting 0 instead of reading past the table; e.g. row 3 gives 30.
    return row >= 1 && row <= kServoRows ? kRows[row - 1].setting : 0;
}

std::string ServoVariable(int motor, int row) {
    return dialect::MotorSetting(motor, ServoSetting(row));
}

std::string ServoCommand(int motor, int row, const std::string& text) {
    return dialect::SetMotorSetting(motor, ServoSetting(row), text);
}

Grid MakeServoGrid() {
    Grid g(kServoRows, kServoMotors);
    for (int r = 1; r <= kServoRows; ++r)
        g.SetText(r, 0, kRows[r - 1].heading);
    for (int m = 1; m <= kServoMotors; ++m)
        g.SetText(0, m, std::string(1, "XYZ"[m - 1]));
    return g;
}

std::string BuildServoParameters(const Grid& servoPars) {
    std::string text;
    for (int m = 1; m <= kServoMotors; ++m) {
        text += std::string(";Servo Data ") + "XYZ"[m - 1] + "\r\n";
        for (int r = 1; r <= kServoRows; ++r)
            text += ServoCommand(m, r, servoPars.Text(r, m)) + "\r\n";
        text += "\r\n";
    }
    text += "\r\n";
    return text;
}

bool ServoTableEmpty(const Grid& servoPars) {
    for (int m = 1; m <= kServoMotors; ++m)
        for (int r = 1; r <= kServoRows; ++r)
            if (!Trim(servoPars.Text(r, m)).empty()) return false;
    return true;
}

} // namespace kvn
