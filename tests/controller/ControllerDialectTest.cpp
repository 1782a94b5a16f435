#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/ControllerDialect.h"
#include "controller/SetupCommands.h"

using namespace kvn;

namespace {
std::string Lines(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts)
        all += t + "\n";
    return all;
}
} // namespace

// The command texts the controller's own programs expect, byte for byte, in the order of Cmd;
// numbers keep the blank NumText puts before a number that is not negative.
TEST(ControllerDialect, CommandTexts) {
    std::vector<std::string> plain;
    for (int c = 0; c < static_cast<int>(Cmd::Count); ++c)
        plain.push_back(dialect::Text(static_cast<Cmd>(c)));
    EXPECT_EQ(Lines(plain), R"(&1A
&1%100
&1B900R
I300
ENA PLC 5
m912
M44=0 M45=0
P4=3
m999
m999=171
M5
$$$***
enable plc 3
close A
P3=0
P1=0 P2=0 P4=0
delete gather
delete trace
define rot 1000
b0r
close open rot
close
pr
M953
M953=0
M2
Dwell 20
#1J/#2J/#3J/
B900R
)");

    using namespace kvn::dialect;
    EXPECT_EQ(Lines({FieldPairs(3), SetHold(true), SetHold(false), SetParking(3), SetParking(0),
                     EnableCorrectors(true), EnableCorrectors(false), AnnounceField(4),
                     ProgramSide("1"), SingleFieldFlags(true), SingleFieldFlags(false),
                     HeadClearance("20"), RouterClearanceAndVelocity("5", "3000"),
                     CorrectorsInBuffer(true), NextField(true, 4), NextField(false, 4),
                     JogSpeed(0, " .5"), JogSpeed(2, "10"), SetFollowingErrorWarning(2, 40)}),
              R"(P12= 3
m912=1
m912=0
P80= 3
P80= 0
I51= 1
I51= 0
P4=0 P2= 4 P4=1
P3=0 P13=1
P3=1 P4=1
P3=0
P30=20
P33=5 P34=3000
I50= 1
P5=0
P5= 4
I122= .5
I322=10
I212= 40
)");
}

TEST(ControllerDialect, StatusQueriesAndFlags) {
    const std::vector<std::string> queries = {"", "#1?", "#2?", "#3?", "#4?", "??", "???", ""};
    for (int word = 0; word <= 7; ++word)
        EXPECT_EQ(StatusQuery(word), queries[static_cast<size_t>(word)]) << word;
    // Run state and rotary buffer come from the coordinate-system word, the re-initialisation
    // request from the global one.
    EXPECT_EQ(StatusQuery(flags::ProgramRunning.word), "??");
    EXPECT_EQ(StatusQuery(flags::RotaryBufferOpen.word), "??");
    EXPECT_EQ(StatusQuery(flags::InitialisationNeeded.word), "???");
    EXPECT_EQ(
        StatusReplyBit("000010000000", flags::RotaryBufferOpen.half, flags::RotaryBufferOpen.bit),
        true);
    EXPECT_EQ(StatusReplyBit("002000000000", flags::InitialisationNeeded.half,
                             flags::InitialisationNeeded.bit),
              true);
}

TEST(ControllerDialect, StatusReplyBits) {
    // Last six digits 000400: bit 10 of the second word.
    EXPECT_EQ(StatusReplyBit("000000000400", 2, 10), true);
    EXPECT_EQ(StatusReplyBit("000000000400", 1, 10), false);
    EXPECT_EQ(StatusReplyBit("000400000000", 7, 10), true) << "other halves use the first word";
    // Digit C: bits 2 and 3 set, 0 and 1 clear.
    for (int bit = 0; bit < 4; ++bit)
        EXPECT_EQ(StatusReplyBit("00000C000000", 1, bit), bit >= 2) << bit;
    EXPECT_EQ(StatusReplyBit("f00000000000", 1, 23), true);
    EXPECT_FALSE(StatusReplyBit("00000000040", 2, 10).has_value());
    EXPECT_FALSE(StatusReplyBit("", 1, 0).has_value());
}
