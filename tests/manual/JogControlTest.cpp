// Jogging, steps and moves: the command texts of every control and key, the box rules, the
// slider set-up of the page and the held jog that must not outlive its window.
#include "ManualFixture.h"

#include <functional>

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

// One row of the command table. The lambda at the end of the instantiation turns name into the
// test's name. frontRef and startEnabled are copied into the host before act runs. expected is the
// exact, ordered list of texts the host must record for act alone.
struct CommandCase {
    const char* name;
    bool frontRef;
    bool startEnabled;
    std::function<void(ManualControl&)> act;
    Strings expected;
};

// gtest finds this overload by argument-dependent lookup and prints only the name for a failing
// parameter, instead of the bytes of the std::function inside.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class JogCommands : public ManualFixture, public ::testing::WithParamInterface<CommandCase> {};

// Each case starts from the same boxes and continuous mode, so the expected texts differ only by
// axis, direction and the host flags.
TEST_P(JogCommands, SendsExactly) {
    const CommandCase& c = GetParam();
    // Every axis gets the same boxes, so one set of numbers serves X, Y and Z. Velocity texts in
    // this file come out as the box divided by six (30 gives 5.0000001, 10 gives 1.6666667), and
    // distances as the box times the resolution of 10.
    for (int axis = 0; axis < 3; ++axis)
        Boxes(axis, "30", "2.5", "12.5"); // R = 10: v 5.0000001, d 25, p 125
    // ManualControl reads these through the host's FrontRef() and StartEnabled() overrides, so
    // they must be set before act runs. With startEnabled false, Ctrl+Right sends nothing at all.
    host.frontRef = c.frontRef;
    host.startEnabled = c.startEnabled;
    mc->SetJogMode(JogMode::Continuous); // the controller's own jog (bounded: ManualSafetyTest)
    // Discards the stops and speeds that the box changes and mode change sent, so only act's
    // output is compared.
    Sent();
    c.act(*mc);
    EXPECT_EQ(Sent(), c.expected);
}

// The velocity suffix that the 30 box yields. Steps and moves put it after the axis's own speed
// prefix, and up-down presses put it after "&1%100".
const std::string v = "= 5.0000001";
const auto ctrl = Qt::ControlModifier;

INSTANTIATE_TEST_SUITE_P(
    Manual, JogCommands,
    ::testing::Values(
        CommandCase{"StepPlusX",
                    false,
                    true,
                    [](ManualControl& m) { m.Jog().StepPlus(0); },
                    {"^P", "I122" + v, "&1%100#1J^ 25"}},
        CommandCase{"StepMinusX",
                    false,
                    true,
                    [](ManualControl& m) { m.Jog().StepMinus(0); },
                    {"^P", "I122" + v, "&1%100#1J^- 25"}},
        CommandCase{"StepMinusYSendsOnlyTheStep",
                    false,
                    true,
                    [](ManualControl& m) { m.Jog().StepMinus(1); },
                    {"^P", "&1%100#2J^- 25"}},
        CommandCase{"StepPlusZ",
                    false,
                    true,
                    [](ManualControl& m) { m.Jog().StepPlus(2); },
                    {"^P", "I322" + v, "&1%100#3J^ 25"}},
        CommandCase{"MoveToY",
                    false,
                    true,
                    [](ManualControl& m) { m.Jog().MoveTo(1); },
                    {"I222" + v, "&1%100#2J= 125"}},
        CommandCase{"UpDownXLeftHalf",
                    false,
                    true,
                    [](ManualControl& m) {
                        // The press sends the speed and the direction. The release sends only this
                        // axis's stop "#1J/", not the three-axis kStop. In this table the up-down
                        // direction follows frontRef as well as the half pressed: Y's upper half
                        // gives J- without frontRef and J+ with it.
                        m.Jog().UpDownPressed(0, true);
                        m.Jog().UpDownReleased(0);
                    },
                    {"&1%100I122" + v, "#1J-", "#1J/"}},
        CommandCase{"UpDownYUpperHalf",
                    false,
                    true,
                    [](ManualControl& m) { m.Jog().UpDownPressed(1, true); },
                    {"&1%100I222" + v, "#2J-"}},
        CommandCase{"UpDownYUpperHalfFrontRef",
                    true,
                    true,
                    [](ManualControl& m) {
                        // Same press and release as the X case, but with frontRef set, so the
                        // expected direction becomes J+.
                        m.Jog().UpDownPressed(1, true);
                        m.Jog().UpDownReleased(1);
                    },
                    {"&1%100I222" + v, "#2J+", "#2J/"}},
        CommandCase{"UpDownZLowerHalfFrontRef",
                    true,
                    true,
                    [](ManualControl& m) { m.Jog().UpDownPressed(2, false); },
                    {"&1%100I322" + v, "#3J+"}},
        CommandCase{"CtrlRight",
                    false,
                    true,
                    [](ManualControl& m) { m.KeyboardJog(Qt::Key_Right, ctrl, 0); },
                    {"I122" + v, "&1%100#1J+"}},
        CommandCase{"CtrlUpFrontRef",
                    true,
                    true,
                    [](ManualControl& m) { m.KeyboardJog(Qt::Key_Up, ctrl, 0); },
                    {"I222" + v, "&1%100#2J+"}},
        CommandCase{"CtrlDownXY",
                    false,
                    true,
                    [](ManualControl& m) { m.KeyboardJog(Qt::Key_Down, ctrl, 0); },
                    {"I222" + v, "&1%100#2J+"}},
        CommandCase{"CtrlUpZ",
                    false,
                    true,
                    [](ManualControl& m) { m.KeyboardJog(Qt::Key_Up, ctrl, 1); },
                    {"I322" + v, "&1%100#3J-"}},
        CommandCase{"CtrlLeftOnZPageDoesNothing",
                    false,
                    true,
                    [](ManualControl& m) { m.KeyboardJog(Qt::Key_Left, ctrl, 1); },
                    {}},
        CommandCase{"CtrlRightWhileARunIsOn",
                    false,
                    false,
                    [](ManualControl& m) { m.KeyboardJog(Qt::Key_Right, ctrl, 0); },
                    {}},
        CommandCase{
            "CtrlShiftRight",
            false,
            true,
            [](ManualControl& m) { m.KeyboardJog(Qt::Key_Right, ctrl | Qt::ShiftModifier, 0); },
            {}},
        CommandCase{
            "StopSendsTwice", false, true, [](ManualControl& m) { m.JogStop(); }, {kStop, kStop}}),
    [](const auto& info) { return std::string(info.param.name); });

// X at 75 is stored, shown and sent as 50. 50 / 6 gives 8.3333335. The first two kStop pairs come
// from the one change: each handled box change sends kStop twice.
TEST_F(ManualFixture, VelocityBoxRules) {
    mc->Jog().SetBox(0, AxisBox::Velocity, "75");
    EXPECT_EQ(mc->Jog().Box(0, AxisBox::Velocity), "50");
    EXPECT_EQ(Sent(), (Strings{kStop, kStop, kStop, kStop, "I122= 8.3333335"}));
    EXPECT_EQ(ReadIni("ManualControl", "XVelocity"), "50");

    // Z keeps 75, which goes out as 12.50000025, with one kStop pair.
    mc->Jog().SetBox(2, AxisBox::Velocity, "75"); // Z has no such limit
    EXPECT_EQ(Sent(), (Strings{kStop, kStop, "I322= 12.50000025"}));
    EXPECT_EQ(ReadIni("ManualControl", "ZVelocity"), "75");

    // "4" and then "abc" are two changes, so there are two kStop pairs. Only "4" reaches the ini
    // file, because text that is not a number is never stored.
    mc->Jog().SetBox(1, AxisBox::Step, "4");
    mc->Jog().SetBox(1, AxisBox::Step, "abc"); // stops the jog; no number is stored
    EXPECT_EQ(Sent(), (Strings{kStop, kStop, kStop, kStop}));
    EXPECT_EQ(ReadIni("ManualControl", "YStep"), "4");
    // The same text again is not a change, so there is neither a stop nor a save.
    mc->Jog().SetBox(1, AxisBox::Step, "abc"); // no change, no handling
    EXPECT_TRUE(Sent().empty());
}

// Dragging a slider writes its box, and the box change then acts like typing: it stops twice and
// sends the speed, here 20 / 6 = 3.3333334.
TEST_F(ManualFixture, SlidersSetTheirBoxes) {
    mc->ManualShown(ManualControl::AxisPage);
    Sent();
    mc->Jog().SliderDragged(1, true, -20); // the vertical Y slider runs on negative values
    EXPECT_EQ(mc->Jog().Box(1, AxisBox::Velocity), "20");
    EXPECT_EQ(Sent(), (Strings{kStop, kStop, "I222= 3.3333334"}));
    // A move slider's value goes into the box and the ini file unchanged, sign included.
    mc->Jog().SliderDragged(0, false, -300);
    EXPECT_EQ(mc->Jog().Box(0, AxisBox::Move), "-300");
    EXPECT_EQ(ReadIni("ManualControl", "XMove"), "-300");

    // Leaving a velocity box sets its slider from the box. 7.5 rounds half to even, to 8. 900 is
    // held at 15, Z's PosVel in the fixture's limits.
    mc->Jog().SetBox(2, AxisBox::Velocity, "7.5");
    mc->Jog().VelocityBoxLeft(2);
    EXPECT_EQ(mc->Jog().Slider(2, true).value, 8); // halves to even
    mc->Jog().SetBox(2, AxisBox::Velocity, "900");
    mc->Jog().VelocityBoxLeft(2);
    EXPECT_EQ(mc->Jog().Slider(2, true).value, 15); // held at the end of its range
}

// With no ini values, the page is entered with empty velocity boxes. The slider ranges come from
// the host's limits: Y's velocity min -50 is PosVel[1] negated, X's move min -400 is NegLim[0],
// and Y's move max 3200 is PosLim[1]. Entering the page also asks once for the focus stop.
TEST_F(ManualFixture, EnteringThePageOnAFreshHome) {
    int stops = 0;
    QObject::connect(mc.get(), &ManualControl::focusStopRequested, [&] { ++stops; });
    mc->ManualShown(ManualControl::AxisPage);
    EXPECT_TRUE(mc->DisplayTimerActive());
    // No stored values: the empty velocity boxes send no jog speed (they are marked, and a
    // jog needs a number there); the sliders sit at the ends of their ranges and the set-up
    // goes on to the end.
    EXPECT_EQ(mc->Jog().Box(0, AxisBox::Velocity), "");
    EXPECT_FALSE(mc->Jog().BoxHoldsNumber(0, AxisBox::Velocity));
    const Strings sent = Sent();
    EXPECT_TRUE(
        std::all_of(sent.begin(), sent.end(), [](const std::string& c) { return c == kStop; }));
    EXPECT_EQ(mc->Jog().Slider(0, true).value, 1);
    EXPECT_EQ(mc->Jog().Slider(1, true).value, -1);
    EXPECT_EQ(mc->Jog().Slider(1, true).min, -50);
    EXPECT_EQ(mc->Jog().Slider(0, false).min, -400);
    EXPECT_EQ(mc->Jog().Slider(1, false).max, 3200);
    EXPECT_EQ(stops, 1);
}

// Stored values fill the boxes, and the sliders round them half to even: X move 2.5 gives 2, Z
// move 3.5 gives 4, and Y velocity 12.5 gives 12, shown as -12 on its negative vertical slider.
TEST_F(ManualFixture, EnteringThePageRestoresTheStoredValues) {
    WriteIni("ManualControl", "XVelocity", "20");
    WriteIni("ManualControl", "YVelocity", "12.5");
    WriteIni("ManualControl", "XMove", "2.5");
    WriteIni("ManualControl", "ZMove", "3.5");
    WriteIni("ManualControl", "YStep", "4");
    mc->ManualShown(ManualControl::AxisPage);
    EXPECT_EQ(mc->Jog().Box(1, AxisBox::Step), "4");
    EXPECT_EQ(mc->Jog().Slider(0, true).value, 20);
    EXPECT_EQ(mc->Jog().Slider(1, true).value, -12);
    EXPECT_EQ(mc->Jog().Slider(0, false).value, 2);
    EXPECT_EQ(mc->Jog().Slider(2, false).value, 4);
    const Strings sent = Sent();
    // The restored X velocity of 20 goes out as 20 / 6 = 3.3333334 among the set-up commands.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "I122= 3.3333334"), sent.end());

    // Entering again with the same values changes no box: nothing goes out.
    mc->ManualLeft();
    // With no jog held, leaving the page sends nothing, and re-entering changes no box, so the
    // record stays empty.
    mc->ManualShown(ManualControl::AxisPage);
    EXPECT_TRUE(Sent().empty());
}

// A held up-down press has no release coming once the window is deactivated. Deactivation stops it
// with kStop twice and forgets the hold, so a second deactivation sends nothing.
TEST_F(ManualFixture, AHeldJogStopsWhenItsReleaseCannotCome) {
    mc->Jog().UpDownPressed(0, false);
    Sent();
    mc->WindowDeactivated();
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
    mc->WindowDeactivated(); // nothing held any more
    EXPECT_TRUE(Sent().empty());

    WriteIni("ManualControl", "ZVelocity", "5");
    mc->ManualShown(ManualControl::AxisPage);
    // Page 1 is the Z page, where Ctrl+Up jogs Z. ZVelocity is stored first so the jog has a
    // number to send.
    ASSERT_TRUE(mc->KeyboardJog(Qt::Key_Up, Qt::ControlModifier, 1));
    Sent();
    // Leaving the page while the key jog is held stops it and also stops the display timer. The
    // earlier test shows that leaving with nothing held sends nothing.
    mc->ManualLeft();
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
    EXPECT_FALSE(mc->DisplayTimerActive());
}

} // namespace
} // namespace kvn::test
