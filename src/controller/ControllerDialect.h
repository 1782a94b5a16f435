#pragma once
// The controller's command language as the station speaks it: every command text the run,
// the poll and the streaming send, and the status flags they read, under names that say what
// they do. The station decides when to send; the texts live here only, so that a changed
// controller program touches one file. The commands of manual control are in
// ManualCommands.h, those of the set-up pages in SetupCommands.h, in the same namespace.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// A bit of one of the controller's status replies: word 1..6 ("#1?" .. "#4?", "??", "???"),
// half 1 (first six digits) or 2 (last six), bit 0..23.
struct StatusFlag {
    int word = 0;
    int half = 1;
    int bit = 0;
};

namespace flags {
// Coordinate system 1 runs a program.
inline constexpr StatusFlag ProgramRunning{5, 1, 0};
// Coordinate system 1 is in feed hold.
inline constexpr StatusFlag FeedHold{5, 1, 3};
// Coordinate system 1 has its rotary buffer open.
inline constexpr StatusFlag RotaryBufferOpen{5, 1, 4};
// The controller asks to be initialised again (read at start-up).
inline constexpr StatusFlag InitialisationNeeded{6, 1, 13};
// Second half, bit 10 of a motor's word ("#1?" .. "#3?"): that motor's home is complete.
inline constexpr int HomeCompleteHalf = 2;
inline constexpr int HomeCompleteBit = 10;
// First half, bit 10 of a motor's word: that motor searches for its home.
constexpr StatusFlag HomeSearch(int motor) {
    return {motor, 1, 10};
}
} // namespace flags

// Control characters that the station sends by number (SendControlChar).
namespace control {
inline constexpr int AbortAll = 1;
inline constexpr int DisablePlcs = 4;
// Replies with the following errors of the motors, one value each after the first blank.
inline constexpr int ReportFollowingErrors = 6;
// Replies with the positions of the motors, in the same form.
inline constexpr int ReportPositions = 16;
} // namespace control

// The query text of status word 1..6; empty for other words.
std::string StatusQuery(int word);

// Bit `bit` of the chosen half of a status reply (half 1 the first six digits, half 2 the
// last six, any other half the first six); nullopt when the reply is not 12 characters.
std::optional<bool> StatusReplyBit(std::string_view reply, int half, int bit);

// The commands without a value. Each names what it makes the controller do; Text gives the
// command as sent.
enum class Cmd {
    // run control and homing (coordinate system 1)
    AbortPrograms,
    FullFeedOverride,
    StartHoming,
    ZAxisActiveQuery,
    EnableStopPlc,
    HoldQuery,
    SwitchOffOutputs,     // at shut-down
    PrepareFieldAnnounce, // before a field is announced
    // the status poll and the controller's initialisation
    InitMarkQuery,
    SetInitMark,
    MachineMessagesQuery,
    ClearControllerMemory,
    EnableInitPlc,
    // streaming: the preparation of the rotary buffer, the buffer itself, the end of a program
    CloseAll,
    ResetFieldFlags,
    ResetRunFlags,
    DeleteGather,
    DeleteTrace,
    DefineRotaryBuffer,
    RotaryProgramStart,
    OpenRotaryBuffer,
    CloseBuffer,
    PendingLinesQuery,
    ProgramEndQuery,
    ProgramEndReset,
    ProgramEnd,
    EndDwell,
    // manual control: every jog of motors 1 to 3 stopped; the set point's program 900, run in
    // the coordinate system AbortPrograms selects
    StopAllJogs,
    RunSetPointProgram,
    Count
};

namespace dialect {

std::string Text(Cmd command);

// Setting nn of motor m as the controller names it: "I" + m + nn (motor 1, setting 30: "I130";
// setting 0, the activation: "I100"). As a command it queries the value.
std::string MotorSetting(int motor, int setting);

// The commands that carry a value. Numbers are written with NumText (a blank before a number
// that is not negative), as the controller's programs have always received them; texts from
// the machine data go as typed.
std::string FieldPairs(int pairs);                       // "P12=" + S/A pair + 2 * T/R pair
std::string SetHold(bool on);                            // "m912=1" / "m912=0"
std::string SetParking(int parking);                     // "P80=" + 1 X, + 2 Y
std::string EnableCorrectors(bool on);                   // "I51=" + 0 or 1
std::string AnnounceField(int field);                    // "P4=0 P2=" + field + " P4=1"
std::string ProgramSide(const std::string& side);        // "P3=0 P13=" + 0 or 1
std::string SingleFieldFlags(bool single);               // "P3=1 P4=1" / "P3=0"
std::string HeadClearance(const std::string& clearance); // "P30=" + clearance
std::string RouterClearanceAndVelocity(const std::string& clearance,
                                       const std::string& velocity); // "P33=.. P34=.."
std::string CorrectorsInBuffer(bool on);                             // "I50=" + 0 or 1
std::string NextField(bool singleField, int nextField);              // "P5=0" / "P5=" + field
std::string JogSpeed(int axis, const std::string& speed);            // "I122=", "I222=", "I322="

} // namespace dialect
} // namespace kvn
