// The run-state watchdog alone: quiet for the quiet time means one report naming the entry and
// the wait; any move, a new wait or a new entry starts the count again; a run that waits for
// nothing is dead.
#include <gtest/gtest.h>

#include "station/RunWatchdog.h"

namespace kvn::test {

namespace {
RunSnapshot At(RunWait wait, std::uint64_t moves, int row = 4,
               const std::string& program = "SHELF") {
    RunSnapshot s;
    s.wait = wait;
    s.moves = moves;
    s.row = row;
    s.program = program;
    return s;
}
} // namespace

TEST(RunWatchdog, AQuietRunIsNamedOnceWithItsEntryAndWait) {
    RunWatchdog dog(5);
    EXPECT_FALSE(dog.Check(At(RunWait::ControllerProgress, 7), 100));
    EXPECT_FALSE(dog.Check(At(RunWait::ControllerProgress, 7), 104.9));
    const auto report = dog.Check(At(RunWait::ControllerProgress, 7), 105);
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, "The run at entry 4 (SHELF): waiting for the controller's progress for 5 s");
    EXPECT_FALSE(dog.Dead());
    EXPECT_FALSE(dog.Check(At(RunWait::ControllerProgress, 7), 108)) << "reported once";
    EXPECT_EQ(dog.Waiting(),
              "The run at entry 4 (SHELF): waiting for the controller's progress for 8 s");

    // It moves: the strip clears and the count starts again.
    EXPECT_FALSE(dog.Check(At(RunWait::ControllerProgress, 8), 109));
    EXPECT_EQ(dog.Waiting(), "");
    EXPECT_FALSE(dog.Check(At(RunWait::ControllerProgress, 8), 113));
    EXPECT_TRUE(dog.Check(At(RunWait::ControllerProgress, 8), 114));
}

TEST(RunWatchdog, ANewWaitOrEntryCountsAfreshAndNoRunSaysNothing) {
    RunWatchdog dog(5);
    dog.Check(At(RunWait::Sending, 1), 0);
    EXPECT_FALSE(dog.Check(At(RunWait::CompiledFile, 1), 4));
    EXPECT_FALSE(dog.Check(At(RunWait::CompiledFile, 1, 5), 8)) << "another entry";
    const auto report = dog.Check(At(RunWait::CompiledFile, 1, 5), 13);
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("entry 5 (SHELF): waiting for its compiled file"), std::string::npos);

    EXPECT_FALSE(dog.Check(At(RunWait::None, 1), 14));
    EXPECT_EQ(dog.Waiting(), "");
    EXPECT_FALSE(dog.Check(At(RunWait::None, 1), 100)) << "no run, no stall";
    // Start's waits have no entry yet.
    dog.Check(At(RunWait::Homing, 1, 0, ""), 200);
    EXPECT_EQ(dog.Check(At(RunWait::Homing, 1, 0, ""), 206).value_or(""),
              "The run: waiting for homing for 6 s");
}

TEST(RunWatchdog, ARunThatWaitsForNothingIsDead) {
    RunWatchdog dog(5);
    dog.Check(At(RunWait::Nothing, 3), 0);
    EXPECT_FALSE(dog.Dead());
    const auto report = dog.Check(At(RunWait::Nothing, 3), 5);
    ASSERT_TRUE(report);
    EXPECT_TRUE(dog.Dead());
    EXPECT_NE(report->find("waiting for nothing"), std::string::npos);
    EXPECT_NE(report->find("the run is stopped"), std::string::npos);
}

} // namespace kvn::test
