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

} // namespace
} // namespace kvn::sim
