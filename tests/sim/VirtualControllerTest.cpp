/*
 * Drives a VirtualController through its text command interface and checks the exact reply
 * strings, the variables and the motor positions that result. Data and Word build and take apart
 * replies: Data adds the carriage return and acknowledge of a data reply, and Word reads one hex
 * word out of a status reply. Time passes only through Advance, so each test sets state with
 * Command or ControlChar, advances a set number of milliseconds and reads back. RotaryTest gives
 * each of its tests a controller with a rotary buffer defined. The last test covers the fault plan
 * parser and counter, which stand apart from the controller.
 */
#include "sim/VirtualController.h"
#include "sim/FaultPlan.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn::sim {
namespace {

const std::string kOk(1, kAck);

// A single value becomes the value, a carriage return and the acknowledge; with several values
// each ends in its own carriage return before one acknowledge, as "2\r6\r" shows.
std::string Data(const std::string& s) {
    return s + "\r" + kOk;
}

// The second 24-bit word of a status reply.
unsigned Word(const std::string& status, int half) {
    // Half 1 takes the first six hex digits and any other value the next six; for "002000000000",
    // half 1 gives 0x002000 and half 2 gives 0.
    return static_cast<unsigned>(std::stoul(status.substr(half == 1 ? 0 : 6, 6), nullptr, 16));
}

TEST(VirtualController, CommandAndReplyForms) {
    struct Case {
        const char* command;
        std::string reply;
    };
    // The cases run in order on one controller, so each sees what the earlier ones left: P1 is 2
    // when "P1 P2" reads "2\r6\r", and the two identical M601 toggles reply 1 and then 0.
    const Case cases[] = {
        {"P1=5", kOk},
        {"p1", Data("5")},
        {"P1=0 P2=0 P4=0", kOk},
        {"P1=2 P2=P1*3 P2", Data("6")},
        {"P1 P2", "2\r6\r" + kOk},
        {"I122= .5 i122", Data("0.5")},
        {"P80= 3 P80", Data("3")},
        {"P5=-2.25 P5", Data("-2.25")},
        {"M601=M601^1 M601", Data("1")},
        {"M601=M601^1 M601", Data("0")},
        {"M5=32 m5", Data("32")},
        {"I300", Data("1")},
        {"I400", Data("0")},
        {"bogus", "\aERR003\r"},
        {"P7=1 fly P8=1", "\aERR003\r"},
        {"Dwell 20", "\aERR020\r"},
        {"delete gather delete trace", kOk},
        {"&1%100 %", Data("100")},
        {"\x10", Data("0 0 0 0 0 0 0 0")},
    };
    VirtualController vc;
    for (const Case& c : cases)
        EXPECT_EQ(vc.Command(c.command), c.reply) << c.command;
    EXPECT_EQ(vc.Var('P', 7), 1) << "commands before an error take effect";
    EXPECT_EQ(vc.Var('P', 8), 0) << "commands after an error do not";
}

TEST(VirtualController, ResetMarkAndGlobalStatus) {
    VirtualController vc;
    auto global = [&] { return vc.Command("???").substr(0, 12); };
    EXPECT_EQ(global(), "002000000000") << "bit 13 of the first word at power-on";
    EXPECT_EQ(vc.Command("m999"), Data("0"));
    // Writing this value to m999 clears the power-on bit, so the next status is all zeros; the
    // "$$$***" reset below sets the bit again and zeroes both m999 and P3.
    vc.Command("m999=171");
    EXPECT_EQ(global(), "000000000000");
    vc.Command("P3=4");
    EXPECT_EQ(vc.Command("$$$***"), kOk);
    EXPECT_EQ(global(), "002000000000");
    EXPECT_EQ(vc.Command("M999 P3"), "0\r0\r" + kOk);
    // Both status queries answer twelve hex digits plus the carriage return and acknowledge, 14
    // characters in all.
    EXPECT_EQ(vc.Command("#1?").size(), 14u);
    EXPECT_EQ(vc.Command("??").size(), 14u);
}

TEST(VirtualController, HomingSetsHomeCompleteAfterTheDelay) {
    VirtualController vc;
    // Motor 1 is jogged off zero for 50 ms first, so that the homing run's return to zero shows in
    // its position.
    vc.Command("#1J+");
    vc.Advance(50);
    ASSERT_NE(vc.Motor(1).pos, 0);
    vc.Command("&1A &1%100");
    vc.ControlChar(1);
    vc.ControlChar(4);
    // While homing, the controller reports a running program in bit 0 of the first status word,
    // until the run ends.
    vc.Command("&1B900R");
    EXPECT_TRUE(Word(vc.Command("??"), 1) & 1) << "program running while homing";
    // Bit 0x400 of motor 1's second word is still clear 1990 ms in and set by 2010 ms, so it
    // appears within those last 20 ms.
    vc.Advance(1990);
    EXPECT_FALSE(Word(vc.Command("#1?"), 2) & 0x400);
    vc.Advance(20);
    // Only motors 1 to 3 are homed: each ends at position zero with the bit set, while motor 4
    // keeps it clear.
    for (int m = 1; m <= 3; ++m) {
        EXPECT_TRUE(Word(vc.Command("#" + std::to_string(m) + "?"), 2) & 0x400) << m;
        EXPECT_EQ(vc.Motor(m).pos, 0);
    }
    EXPECT_FALSE(Word(vc.Command("#4?"), 2) & 0x400);
    EXPECT_FALSE(Word(vc.Command("??"), 1) & 1);

    // "B900R" after "&1" homes too; "&1A" abandons a homing run.
    vc.Command("$$$***");
    // Sent as two separate commands, the "&1" selection carries over to the next line; the "&1A"
    // abort 500 ms in leaves the run unfinished even 3000 ms later.
    vc.Command("&1");
    vc.Command("B900R");
    vc.Advance(500);
    vc.Command("&1A");
    vc.Advance(3000);
    EXPECT_FALSE(vc.Motor(1).homeComplete);
}

class RotaryTest : public ::testing::Test {
  protected:
    // Every setup command must be acknowledged; clearing the P variables, gather and trace and
    // defining the rotary buffer start each test from the same state.
    void SetUp() override {
        for (const char* c : {"close A", "P1=0 P2=0 P4=0", "P3=0", "delete gather", "delete trace",
                              "define rot 1000", "b0r"})
            ASSERT_EQ(vc.Command(c), kOk) << c;
    }
    VirtualController vc;
};

TEST_F(RotaryTest, ExecutesQueuedLinesInOrderToM953) {
    // Once the buffer is open, the lines that follow are queued instead of run at once; each is
    // still acknowledged, the empty line included.
    EXPECT_EQ(vc.Command("close open rot"), kOk);
    for (const char* line : {"P3=0 P13= 1", "P30=12", "I122= 5", "", "P1= 3 M1",
                             "G81U-10.0X100.0Y50.0Z-20.0F3000", "G01X200.0Y50.0Z-5.0F6000",
                             "G85U-10.0X0.0Y0.0Z-3.0Q100.0F2000", "P80= 3", "M2", "Dwell 20"})
        ASSERT_EQ(vc.Command(line), kOk) << line;
    EXPECT_EQ(vc.Command("pr"), Data("10")) << "pr answers while the buffer is open";
    EXPECT_EQ(vc.Command("close"), kOk);
    // Nothing queued runs before time advances, so P30 still reads 0 after close.
    EXPECT_EQ(vc.Command("P30"), Data("0")) << "buffered assignments wait their turn";
    // A thousandth of a millisecond is enough for the assignment lines at the front of the queue,
    // while the motion lines behind them wait.
    vc.Advance(0.001);
    EXPECT_EQ(vc.Var('P', 13), 1);
    EXPECT_EQ(vc.Var('I', 122), 5);
    EXPECT_EQ(vc.Var('P', 1), 3);

    // The drilling stroke takes time: X reaches 1000 counts only after positioning.
    vc.Advance(10);
    EXPECT_EQ(vc.Command("M953"), Data("0"));
    EXPECT_GT(vc.PendingLines(), 0);
    // Character 5 is the last hex digit of the first status word, the digit holding the running
    // bit that the homing test reads with Word(..., 1) & 1.
    EXPECT_TRUE(vc.Command("??").substr(5, 1) == "1");
    // Sixty seconds let the whole queue run through M2; afterwards M953 reads 1, pr reads 0 and
    // the assignment queued after the saw cut has run.
    vc.Advance(60000);
    EXPECT_EQ(vc.Command("M953"), Data("1"));
    EXPECT_EQ(vc.Command("pr"), Data("0"));
    EXPECT_EQ(vc.Var('P', 80), 3);
    EXPECT_NEAR(vc.Motor(1).pos, 1000, 1e-6) << "saw cut ends at Q100 mm";
    EXPECT_NEAR(vc.Motor(3).pos, -100, 1e-6) << "back at the clearance plane";
}

TEST_F(RotaryTest, DwellAndFeedHoldDelayTheTail) {
    vc.Command("open rot");
    vc.Command("Dwell 500");
    vc.Command("M2");
    vc.Command("close");
    vc.Advance(400);
    vc.Command("m912=1");
    EXPECT_EQ(vc.Command("m912"), Data("1"));
    vc.Advance(5000);
    EXPECT_EQ(vc.Var('M', 953), 0) << "feed hold stops the program";
    vc.Command("m912=0");
    // The dwell is 500 ms: 400 ms ran before the hold, the hold freezes the remaining 100 ms, and
    // after release M953 is still 0 at 99 ms and 1 by 101 ms.
    vc.Advance(99);
    EXPECT_EQ(vc.Var('M', 953), 0);
    vc.Advance(2);
    EXPECT_EQ(vc.Var('M', 953), 1);
}

TEST_F(RotaryTest, AbortAndBufferErrors) {
    vc.Command("open rot");
    vc.Command("G01X100Y0F60");
    vc.Command("G01X0Y0");
    vc.Command("close");
    vc.Advance(100);
    EXPECT_GT(vc.Motor(1).pos, 0);
    // Control character 1 stops the move where it stands: the position stays put through the next
    // second and no program is running.
    vc.ControlChar(1);
    double stopped = vc.Motor(1).pos;
    vc.Advance(1000);
    EXPECT_EQ(vc.Motor(1).pos, stopped);
    EXPECT_FALSE(vc.ProgramRunning());
    EXPECT_EQ(vc.Command("Delete Rotary"), kOk);
    // Once the rotary buffer is deleted, opening it fails with ERR020 until it is defined again.
    EXPECT_EQ(vc.Command("open rot"), "\aERR020\r") << "no buffer defined";
    vc.Command("define rot 2");
    // A buffer defined with size 2 takes two queued lines; the third is refused with ERR020.
    vc.Command("open rot");
    vc.Command("P1=1");
    vc.Command("P1=2");
    EXPECT_EQ(vc.Command("P1=3"), "\aERR020\r") << "buffer full";
    // Close, delete and redefine go in one line; the next line, with the word ZZ that cannot be
    // parsed, answers ERR003.
    vc.Command("close delete rot define rot 10");
    EXPECT_EQ(vc.Command("open rot X1Y2 ZZ"), "\aERR003\r");
}

TEST(VirtualController, JoggingMovesAndLimits) {
    VirtualController vc;
    // I122 and I222 act as jog speeds in counts per ms: 100 ms give 1000 counts for motor 1 at 10
    // and -2000 for motor 2 at 20 going negative.
    vc.Command("I122=10 I222=20");
    vc.Command("&1%100#1J+");
    vc.Command("#2J-");
    vc.Advance(100);
    EXPECT_DOUBLE_EQ(vc.Motor(1).pos, 1000);
    EXPECT_DOUBLE_EQ(vc.Motor(2).pos, -2000);
    // "J/" stops each motor, so motor 1 holds 1000 through the next 100 ms.
    vc.Command("#1J/#2J/#3J/");
    vc.Advance(100);
    EXPECT_DOUBLE_EQ(vc.Motor(1).pos, 1000);

    // "J^ 25" moves 25 counts from where the motor stands and "J^- 25" moves 25 back; "J= -50"
    // goes to the absolute position -50, reached within 1000 ms.
    vc.Command("&1%100#1J^ 25");
    vc.Advance(10);
    EXPECT_DOUBLE_EQ(vc.Motor(1).pos, 1025);
    vc.Command("&1%100#1J^- 25");
    vc.Advance(10);
    EXPECT_DOUBLE_EQ(vc.Motor(1).pos, 1000);
    vc.Command("&1%100#1J= -50");
    vc.Advance(1000);
    EXPECT_DOUBLE_EQ(vc.Motor(1).pos, -50);

    // With I113 at 2000 and I114 at -100, the positive jog from -50 at 10 counts per ms would
    // reach 9950 in a second, but it stops at 2000 and motor 1 sets bit 21 of its first status
    // word.
    vc.Command("I113= 2000 I114=-100");
    vc.Command("#1J+");
    vc.Advance(1000);
    EXPECT_DOUBLE_EQ(vc.Motor(1).pos, 2000);
    EXPECT_TRUE(Word(vc.Command("#1?"), 1) & (1u << 21));

    // Reports: positions and following errors of eight motors in counts.
    vc.Command("#2J+");
    // One millisecond of motor 2 jogging positive at 20 counts per ms takes it from -2000 to
    // -1980; the report lists eight motors even though only three exist to move.
    vc.Advance(1);
    std::string positions = vc.ControlChar(16);
    EXPECT_EQ(positions, Data("2000 -1980 0 0 0 0 0 0"));
    // Control character 6 reports following errors in the same eight-value form; control character
    // 9 answers only an acknowledge.
    EXPECT_EQ(vc.ControlChar(6), Data("0 10 0 0 0 0 0 0"));
    EXPECT_EQ(vc.ControlChar(9), kOk);

    // I300=0 makes motor 3 inactive: a jog leaves it at 0, and bit 23 of its first status word is
    // clear.
    vc.Command("I300=0");
    vc.Command("#3J+");
    vc.Advance(100);
    EXPECT_EQ(vc.Motor(3).pos, 0) << "motor 3 inactive";
    EXPECT_FALSE(Word(vc.Command("#3?"), 1) & (1u << 23));
}

TEST(VirtualController, MemoryReadOfInputsAndOutputs) {
    VirtualController vc;
    // The input is written with SetVar and the outputs by command; each word read from $0770 comes
    // back as twelve hex digits, whatever the case of the command.
    vc.SetVar('M', 501, 1);
    vc.Command("M601=1 M602=1 M664=1");
    EXPECT_EQ(vc.Command("RHL:$0770,2"), Data("000000000001 000000000003"));
    EXPECT_EQ(vc.Command("rhl:$0770,3"), Data("000000000001 000000000003 000080000000"));
    vc.Command("$$$***");
    EXPECT_EQ(vc.Var('M', 501), 1) << "inputs survive a reset";
}

TEST(VirtualController, OpenLoopMotorsThroughTheirPlcs) {
    VirtualController vc;
    EXPECT_EQ(vc.Command("Ena PLC 15"), kOk);
    // One command reads three variables and answers one value per line: I100 is 1, I130 and P100
    // are 0.
    EXPECT_EQ(vc.Command("I100 I130 P100"), "1\r0\r0\r" + kOk);
    vc.Command("I129= 16383.5");
    // With I129 at 16383.5 the open-loop motor 1 moves 500 counts in 100 ms, 5 counts per ms.
    vc.Advance(100);
    EXPECT_NEAR(vc.Motor(1).pos, 500, 1e-6) << "half output at 10 counts/ms";
    // Setting P100 to 1 leaves I130 at 2000 and PLC 15 disabled at once, with no time advanced.
    vc.Command("P100=1");
    EXPECT_EQ(vc.Command("I130"), Data("2000"));
    EXPECT_FALSE(vc.PlcEnabled(15));

    // An inactive motor is driven through its output register.
    vc.Command("I400=1 I416=10 I400=0 enable plc 18");
    vc.Command("M402= 3276.7");
    vc.Advance(100);
    EXPECT_NEAR(vc.Motor(4).pos, 100, 1e-6);
    // Control character 4 disables PLC 18, and motor 4 stays at 100 through the next 100 ms.
    vc.ControlChar(4);
    EXPECT_FALSE(vc.PlcEnabled(18));
    vc.Advance(100);
    EXPECT_NEAR(vc.Motor(4).pos, 100, 1e-6);
    vc.Command("ENA PLC 5");
    EXPECT_TRUE(vc.PlcEnabled(5));
}

TEST(VirtualController, CorrectorTableDownload) {
    VirtualController vc;
    // Each DEFINE COMP line takes the bare numbers after it as its table's values: three for motor
    // 2, two for motor 1, stored as given, with -.8 kept as -0.8.
    for (const char* line :
         {"Delete Gather", "Delete Trace", "Delete Rotary", "#1Delete Comp", "#2Delete Comp",
          "#2 DEFINE COMP 3,150", " 1.6", " 3.2", "-.8", "#1 DEFINE COMP 2,100", " 1", " 2", ""})
        EXPECT_EQ(vc.Command(line), kOk) << line;
    EXPECT_EQ(vc.CompTable(2), (std::vector<double>{1.6, 3.2, -0.8}));
    EXPECT_EQ(vc.CompTable(1).size(), 2u);
    EXPECT_EQ(vc.Command(" 5"), "\aERR003\r") << "no table open any more";
    // Function-file bodies are accepted until CLOSE.
    EXPECT_EQ(vc.Command("OPEN PLC 3 CLEAR"), kOk);
    // The IF line in the open PLC is stored, not run, so P5 still reads 0 after CLOSE.
    EXPECT_EQ(vc.Command("IF (M11=1) P5=1 ENDIF"), kOk);
    EXPECT_EQ(vc.Command("CLOSE"), kOk);
    EXPECT_EQ(vc.Command("P5"), Data("0"));
}

TEST(FaultPlan, ParsesAndCounts) {
    // The list is split on commas with the spaces around items ignored; a bad value, as in
    // "drop=x", or an unknown word gives an empty result.
    auto faults = ParseFaultPlan("drop=2, delay=300,garbage");
    ASSERT_TRUE(faults);
    EXPECT_EQ(faults->dropAfter, 2);
    EXPECT_EQ(faults->delayMs, 300);
    EXPECT_TRUE(faults->garbage);
    EXPECT_FALSE(faults->refuse);
    EXPECT_TRUE(ParseFaultPlan("refuse")->refuse);
    EXPECT_FALSE(ParseFaultPlan("drop=x"));
    EXPECT_FALSE(ParseFaultPlan("explode"));
    // With drop at 2 the first two Next calls pass and the third drops.
    FaultState state(*faults);
    EXPECT_FALSE(state.Next().drop);
    EXPECT_FALSE(state.Next().drop);
    EXPECT_TRUE(state.Next().drop);
    // The junk reply holds none of the acknowledge, bell or carriage return, the bytes that end a
    // reply.
    std::string junk = GarbageReply();
    EXPECT_EQ(junk.find_first_of(std::string("\x06\x07\r", 3)), std::string::npos);
}

} // namespace
} // namespace kvn::sim
