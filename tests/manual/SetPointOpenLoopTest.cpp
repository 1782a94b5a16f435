// The set point and the open-loop motors against the virtual controller.
#include "ManualFixture.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

// Free() numbers motors from 0 and the engine numbers them from 1, so freeing index 1 releases
// engine motor 2, which SetPoint must then take back.
TEST_F(ManualFixture, SetPointWithMotorTwoReleased) {
    mc->Free().SetFree(1, true);
    EXPECT_EQ(Sent(), Strings{"Ena PLC 16"});
    EXPECT_TRUE(Engine().Motor(2).released);

    // The whole command sequence is compared in order, so adding, dropping or reordering any
    // command SetPoint sends fails here. Afterwards the axis is no longer free, the motor is held
    // again and homing has begun.
    mc->SetPoint();
    EXPECT_EQ(Sent(), (Strings{"P100=1", "P110=1", "P110=1", "P120=1", "P130=1", "<limits>", "^A",
                               "^D", "&1A", "B900R", "&1%100"}));
    EXPECT_FALSE(mc->Free().Axis(1).free);
    EXPECT_FALSE(Engine().Motor(2).released);
    EXPECT_TRUE(Engine().Homing());
}

// One open-loop entry: motorIndex in Free()'s numbering, typed as the operator enters it, the
// commands that must follow, and the text the axis then shows.
struct ValueCase {
    const char* name;
    int motorIndex;
    bool release; // "Free" checked first: its PLC parks the gain at 0
    const char* typed;
    Strings expected;
    const char* shown;
};

// Lets gtest name each case by its name field in test output instead of dumping the struct's
// bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class FreeValue : public ManualFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(FreeValue, WritesTheOutputWhereTheMotorTakesIt) {
    const ValueCase& c = GetParam();
    if (c.release) mc->Free().SetFree(c.motorIndex, true);
    // Drains the commands of the release so that only those of SetValue are compared.
    Sent();
    mc->Free().SetValue(c.motorIndex, c.typed);
    EXPECT_EQ(Sent(), c.expected);
    EXPECT_EQ(mc->Free().Axis(c.motorIndex).value, c.shown);
}

// The written value is the typed percentage of 32767: -55 gives -18021.85 and 10 gives 3276.7. An
// entry of 150 is held at 100, written as 32767 and shown as " 100". A motor still under position
// control gets only the two reads and no write.
INSTANTIATE_TEST_SUITE_P(
    Manual, FreeValue,
    ::testing::Values(
        ValueCase{
            "ActiveMotorWithGainZero", 2, true, "-55", {"I300", "I330", "I329=-18021.85"}, "-55"},
        ValueCase{"InactiveMotor", 3, true, "10", {"I400", "M402= 3276.7"}, "10"},
        ValueCase{"UnderPositionControl", 0, false, "40", {"I100", "I130"}, "40"},
        ValueCase{"AboveTheFullOutput", 0, true, "150", {"I100", "I130", "I129= 32767"}, " 100"}),
    [](const auto& info) { return std::string(info.param.name); });

// Half output runs for 100 ticks, then full output reversed for another 100. The second leg must
// go twice as far the other way, so the motor's travel follows the output in proportion.
TEST_F(ManualFixture, OpenLoopOutputDrivesTheMotor) {
    mc->Free().SetFree(0, true);
    mc->Free().SetValue(0, "50");
    const double start = Engine().Motor(1).pos;
    Engine().Advance(100);
    const double half = Engine().Motor(1).pos - start;
    mc->Free().SetValue(0, "-100");
    Engine().Advance(100);
    const double full = Engine().Motor(1).pos - start - half;
    EXPECT_GT(half, 0);
    EXPECT_NEAR(full, -2 * half, 1e-6);

    // Leaving the page zeroes the output before the motor goes back under position control,
    // and releases every motor.
    Sent();
    mc->XyzPageChanged(ManualControl::OpenLoopPage, ManualControl::XY);
    EXPECT_EQ(Sent(), (Strings{"I100", "I130", "I129= 0", "P100=1", "P100=1", "P110=1", "P120=1",
                               "P130=1"}));
    EXPECT_FALSE(Engine().Motor(1).released);
    EXPECT_EQ(mc->Free().Axis(0).value, "0");
}

// Entering the open-loop page from Dynamic XY sends the stop twice and clears the sink once.
TEST_F(ManualFixture, EnteringOpenLoopStopsTheJog) {
    Sent();
    mc->XyzPageChanged(ManualControl::DynamicXYPage, ManualControl::OpenLoopPage);
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
    EXPECT_EQ(sink.clears, 1);
}

} // namespace
} // namespace kvn::test
