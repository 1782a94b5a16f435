/*
 * Holds the controller's command texts and reads its status replies. StatusQuery maps a status
 * word to its query text, and StatusReplyBit picks one bit out of a 12-hex-digit reply. Fixed
 * commands come from a table indexed by Cmd. Commands that carry a value are built by joining
 * strings, with numbers written through NumText.
 */
#include "controller/ControllerDialect.h"

#include <iterator>

#include "util/Numbers.h"

namespace kvn {

std::string StatusQuery(int word) {
    switch (word) {
    case 1:
        return "#1?";
    case 2:
        return "#2?";
    case 3:
        return "#3?";
    case 4:
        return "#4?";
    case 5:
        return "??";
    case 6:
        return "???";
    default:
        return {};
    }
}

std::optional<bool> StatusReplyBit(std::string_view reply, int half, int bit) {
    if (reply.size() != 12) return std::nullopt;
    // Half 2 takes characters 6 to 11. Any other half value takes the first six.
    const std::string_view word = half == 2 ? reply.substr(6, 6) : reply.substr(0, 6);
    // Once the length is right, an out-of-range bit gives false, not nullopt.
    if (bit < 0 || bit > 23) return false;
    // Bits 0..3 sit in the half's last digit and bit 23 in its first. For example, bit 10 reads
    // index 3, shift 2, so half "000400" gives (4>>2)&1 = 1, which is true.
    const int v = HexDigitValue(word[static_cast<size_t>(5 - bit / 4)]);
    return ((v >> (bit % 4)) & 1) != 0;
}

namespace dialect {

namespace {
// In the order of Cmd.
constexpr std::string_view kTexts[] = {
    "&1A",
    "&1%100",
    "&1B900R",
    "I300",
    "ENA PLC 5",
    "m912",
    "M44=0 M45=0",
    "P4=3",
    "m999",
    "m999=171",
    "M5",
    "$$$***",
    "enable plc 3",
    "close A",
    "P3=0",
    "P1=0 P2=0 P4=0",
    "delete gather",
    "delete trace",
    "define rot 1000",
    "b0r",
    "close open rot",
    "close",
    "pr",
    "M953",
    "M953=0",
    "M2",
    "Dwell 20",
    "#1J/#2J/#3J/",
    "B900R",
};
// The table must list texts in Cmd order. Adding a command without a text stops the build.
static_assert(std::size(kTexts) == static_cast<size_t>(Cmd::Count), "one text a command");

// A flag goes out in the same number form as every other value.
std::string Flag(bool on) {
    return NumText(on ? 1.0 : 0.0);
}
} // namespace

std::string Text(Cmd command) {
    return std::string(kTexts[static_cast<size_t>(command)]);
}

std::string MotorSetting(int motor, int setting) {
    // For example, motor 2 with setting 22 gives "I222".
    return "I" + std::to_string(100 * motor + setting);
}

std::string FieldPairs(int pairs) {
    return "P12=" + NumText(double(pairs));
}
std::string SetHold(bool on) {
    return on ? "m912=1" : "m912=0";
}
std::string SetParking(int parking) {
    return "P80=" + NumText(double(parking));
}
std::string EnableCorrectors(bool on) {
    return "I51=" + Flag(on);
}
std::string AnnounceField(int field) {
    // The field number is written while P4 is 0, and P4 is raised only after it, all in one
    // command line.
    return "P4=0 P2=" + NumText(double(field)) + " P4=1";
}
std::string ProgramSide(const std::string& side) {
    return "P3=0 P13=" + side;
}
std::string SingleFieldFlags(bool single) {
    return single ? "P3=1 P4=1" : "P3=0";
}
std::string HeadClearance(const std::string& clearance) {
    return "P30=" + clearance;
}
std::string RouterClearanceAndVelocity(const std::string& clearance, const std::string& velocity) {
    return "P33=" + clearance + " P34=" + velocity;
}
std::string CorrectorsInBuffer(bool on) {
    return "I50=" + Flag(on);
}
std::string NextField(bool singleField, int nextField) {
    // A single field always sends P5=0, whatever nextField is.
    return singleField ? std::string("P5=0") : "P5=" + NumText(double(nextField));
}
std::string JogSpeed(int axis, const std::string& speed) {
    // Axes count from 0, so axis 0 sets motor 1: "I122=" followed by the speed.
    return MotorSetting(axis + 1, 22) + "=" + speed;
}

} // namespace dialect
} // namespace kvn
