// The set point as a motion: program 900 drives the axes home over the homing time, so that
// the position and following-error reports follow it like a machine's.
#include <gtest/gtest.h>

#include "sim/VirtualController.h"

namespace kvn::sim {
namespace {

TEST(SimMotors, SetPointDrivesTheAxesHomeOverTime) {
    VirtualController vc;
    vc.SetHomeDelayMs(1000);
    vc.Command("I122=10 I222=10 #1J= 4000 #2J= -2000");
    vc.Advance(1000);
    ASSERT_EQ(vc.Motor(1).pos, 4000);
    vc.Command("&1A B900R");
    vc.Advance(500);
    EXPECT_NEAR(vc.Motor(1).pos, 2000, 1e-6);
    EXPECT_NEAR(vc.Motor(2).pos, -1000, 1e-6);
    EXPECT_FALSE(vc.Motor(1).homeComplete);
    EXPECT_EQ(vc.ControlChar(16).substr(0, 11), "2000 -1000 ");
    EXPECT_NE(vc.ControlChar(6).substr(0, 2), "0 ") << "a moving axis lags";
    vc.Advance(500);
    EXPECT_EQ(vc.Motor(1).pos, 0);
    EXPECT_EQ(vc.Motor(2).pos, 0);
    EXPECT_TRUE(vc.Motor(1).homeComplete);
}

TEST(SimMotors, AJogToATargetBeyondTheLimitStopsAtTheLimit) {
    VirtualController vc;
    vc.Command("I114=-400 I122=100 #1J=-9000");
    vc.Advance(1000);
    EXPECT_EQ(vc.Motor(1).pos, -400);
    EXPECT_TRUE(vc.Motor(1).negLimit);
    EXPECT_EQ(vc.Motor(1).mode, SimMotor::Mode::Idle);
}

TEST(SimMotors, JogsFollowTheControllersRules) {
    VirtualController vc;
    vc.Command("I113=1000 I114=-1000 I122=1");
    vc.Command("#1J+");
    vc.Advance(500);
    EXPECT_EQ(vc.Motor(1).pos, 500);
    vc.Command("#1J/"); // a stop ends the jog where it is
    vc.Advance(500);
    EXPECT_EQ(vc.Motor(1).pos, 500);
    EXPECT_EQ(vc.Motor(1).mode, SimMotor::Mode::Idle);

    vc.Command("#1J+"); // the soft limit ends it and says so
    vc.Advance(5000);
    EXPECT_EQ(vc.Motor(1).pos, 1000);
    EXPECT_EQ(vc.Motor(1).mode, SimMotor::Mode::Idle);
    EXPECT_EQ(vc.MotorStatus(1)[9], '8') << "stopped on a limit: " << vc.MotorStatus(1);
    vc.Command("#1J+"); // no further into it
    vc.Advance(500);
    EXPECT_EQ(vc.Motor(1).pos, 1000);
    vc.Command("#1J-"); // back out of it
    vc.Advance(100);
    EXPECT_EQ(vc.Motor(1).pos, 900);
    EXPECT_FALSE(vc.Motor(1).posLimit);

    // A jog re-issued as short relative moves runs on while they come and halts within one
    // of them when they stop coming.
    vc.Command("#1J/ #1J^-300");
    for (int i = 0; i < 10; ++i) {
        vc.Advance(100);
        vc.Command("#1J^-300");
    }
    EXPECT_EQ(vc.Motor(1).pos, 900 - 1000);
    vc.Advance(5000);
    EXPECT_EQ(vc.Motor(1).pos, 900 - 1000 - 300);
    EXPECT_EQ(vc.Motor(1).mode, SimMotor::Mode::Idle);
    vc.Command("#1J^-5000"); // and the limit bounds it as any jog
    vc.Advance(5000);
    EXPECT_EQ(vc.Motor(1).pos, -1000);
}

} // namespace
} // namespace kvn::sim
