#pragma once
// The commands of manual control: jogs, steps and moves of one axis, the open-loop outputs
// of the motors and the digital I/O panel's reads and writes. Axes count from 0 (X) and drive
// motors 1 to 3; motors count from 1. The jog speed of an axis is dialect::JogSpeed.
#include <string>

namespace kvn::dialect {

// The command with the feed-rate override of coordinate system 1 set to 100 per cent first.
std::string AtFullFeed(const std::string& command);

std::string JogAxis(int axis, bool negative); // "#1J+" / "#1J-" until stopped
std::string StopAxis(int axis);               // "#1J/"
// A step by `counts` encoder counts from where the axis stands, at full feed: "&1%100#1J^"
// + NumText(counts), with "^-" for a step back.
std::string StepAxis(int axis, bool back, double counts);
// A jog to the position `counts`, at full feed: "&1%100#1J=" + NumText(counts).
std::string MoveAxisTo(int axis, double counts);

// Open loop: the motor's PLC 14 + m ("Ena PLC 15" for motor 1) releases it from position
// control; "P" + (90 + 10 m) + "=1" tells that PLC to give it back.
std::string ReleaseMotor(int motor);
std::string EndOpenLoop(int motor);
std::string MotorActivationQuery(int motor);  // "I100": "0" when the motor is not active
std::string ProportionalGainQuery(int motor); // "I130"
// The output in DAC units (NumText): through the output bias of an active motor whose gain
// is 0 ("I129="), or straight into the output register of an inactive one ("M102=").
std::string SetOutputBias(int motor, double value);
std::string SetOutputRegister(int motor, double value);

// Reads `words` long words of the I/O image in hexadecimal: "RHL:$0770," + words.
std::string ReadIoWords(int words);
// Inverts M-variable `mvar` (an output 601..664, an input 501..532): "M605=M605^1".
std::string ToggleOutput(int mvar);

} // namespace kvn::dialect
