// Manual motion goes only where the operator meant: boxes that hold no number and ends
// outside the travel move nothing, a held key is one motion whatever the keyboard repeats,
// a bounded jog halts by itself when the station falls silent, and a jog the link lost is
// stopped first thing when the link is back. The demo's limits agree with what it downloads.
#include "ManualFixture.h"

#include <QCoreApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "machine/LimitsGrid.h"
#include "platform/GridFile.h"
#include "setup/LimitsDownload.h"
#include "sim/FaultPlan.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;
const auto ctrl = Qt::ControlModifier;

// A command counts as motion if it holds a jog form or one of the three speed settings. kStop
// ("#1J/…") and the position query "^P" match none of these, so stops and queries pass.
bool Moves(const std::string& c) {
    for (const char* m : {"J^", "J=", "J+", "J-", "I122", "I222", "I322"})
        if (c.find(m) != std::string::npos) return true;
    return false;
}

class Safety : public ManualFixture {
  protected:
    // Gives every axis valid boxes (velocity 10, step 5, move 20) in continuous mode, then drops
    // their output. Each test then breaks exactly what it checks.
    void SetUp() override {
        ManualFixture::SetUp();
        for (int axis = 0; axis < 3; ++axis)
            Boxes(axis, "10", "5", "20");
        mc->SetJogMode(JogMode::Continuous);
        Sent();
    }
    // The controller's X in mm after moving it there.
    void PlaceX(double mm) {
        // Goes straight to the link, so host.sent does not record it. mm * 10 gives counts, so
        // 5850 becomes 58500. Ten seconds is enough for the move to arrive, and the assert
        // confirms the exact position.
        host.link.GetResponse("I122=100 #1J=" + std::to_string(mm * 10));
        Engine().Advance(10000);
        ASSERT_DOUBLE_EQ(Engine().Motor(1).pos, mm * 10);
    }
    // Returns the latest message to the operator, or empty text if none was given.
    std::string Told() const { return host.messages.empty() ? "" : host.messages.back(); }
};

// ---- Numbers are numbers ----

struct BadBox {
    const char* name;
    AxisBox box;
    std::function<void(ManualControl&)> act;
};

void PrintTo(const BadBox& c, std::ostream* os) {
    *os << c.name;
}

class NotANumberMovesNothing : public Safety, public ::testing::WithParamInterface<BadBox> {};

// Each typed mistake is put into both X and Y, because the dynamic XY move uses both axes. The act
// must then send no motion, hold no jog and give one message that names the box and the text. At
// the end of each pass the boxes go back to "5", so the next mistake is again a change.
TEST_P(NotANumberMovesNothing, ForAnyTypingMistake) {
    const BadBox& c = GetParam();
    for (const char* typed : {"5oo", "1x5", "-", ",5", "", "1 0", "2e"}) {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        // Gives the dynamic XY move a target, so the bad box is the only reason for it to refuse.
        mc->DynXY().Click(1000, 1000, true); // a target for "Move"
        mc->Jog().SetBox(0, c.box, typed);
        mc->Jog().SetBox(1, c.box, typed);
        // Clears what the box changes produced, so that only act's commands and message are
        // checked.
        host.messages.clear();
        Sent();
        c.act(*mc);
        const Strings sent = Sent();
        EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), Moves))
            << ::testing::PrintToString(sent);
        EXPECT_FALSE(mc->Jog().JogHeld());
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(Told().find(BoxName(0, c.box) + ": "), std::string::npos) << Told();
        // Empty text gets its own wording instead of quoting the text.
        EXPECT_NE(Told().find(*typed ? std::string("\"") + typed + "\" is not a number."
                                     : std::string("A number is needed here.")),
                  std::string::npos)
            << Told();
        EXPECT_NE(Told().find("Nothing was sent to the controller."), std::string::npos);
        EXPECT_FALSE(mc->Jog().BoxHoldsNumber(0, c.box)) << "the page marks the box";
        mc->Jog().SetBox(0, c.box, "5");
        mc->Jog().SetBox(1, c.box, "5");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Manual, NotANumberMovesNothing,
    ::testing::Values(
        BadBox{"StepPlusStep", AxisBox::Step, [](ManualControl& m) { m.Jog().StepPlus(0); }},
        BadBox{"StepMinusStep", AxisBox::Step, [](ManualControl& m) { m.Jog().StepMinus(0); }},
        BadBox{"StepVelocity", AxisBox::Velocity, [](ManualControl& m) { m.Jog().StepPlus(0); }},
        BadBox{"MoveToTarget", AxisBox::Move, [](ManualControl& m) { m.Jog().MoveTo(0); }},
        BadBox{"MoveToVelocity", AxisBox::Velocity, [](ManualControl& m) { m.Jog().MoveTo(0); }},
        BadBox{"UpDownVelocity", AxisBox::Velocity,
               [](ManualControl& m) { m.Jog().UpDownPressed(0, false); }},
        BadBox{"KeyVelocity", AxisBox::Velocity,
               [](ManualControl& m) { m.KeyboardJog(Qt::Key_Right, ctrl, 0); }},
        BadBox{"BoundedKeyVelocity", AxisBox::Velocity,
               [](ManualControl& m) {
                   // The mode is set inside act, so the bounded key jog meets the same bad
                   // velocity box in every pass.
                   m.SetJogMode(JogMode::Bounded);
                   m.KeyboardJog(Qt::Key_Left, ctrl, 0);
               }},
        BadBox{"DynamicXYVelocity", AxisBox::Velocity, [](ManualControl& m) { m.DynXY().Move(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Safety, BoxesThatHoldNoNumberAreNeitherSentNorStored) {
    // Bad text still counts as a change: the jog stops twice, but neither a speed nor the ini
    // value (still SetUp's 10) changes, and the operator is not told yet.
    mc->Jog().SetBox(0, AxisBox::Velocity, "5oo");
    EXPECT_EQ(Sent(), (Strings{kStop, kStop})) << "the jog stops; no speed goes out";
    EXPECT_EQ(ReadIni("ManualControl", "XVelocity"), "10");
    mc->Jog().SetBox(0, AxisBox::Velocity, "");
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
    mc->Jog().SetBox(1, AxisBox::Move, "1x5");
    EXPECT_EQ(ReadIni("ManualControl", "YMove"), "20");
    EXPECT_TRUE(host.messages.empty()) << "typing is not refused; using it is";

    // An open-loop value drives nothing until it is a number again.
    mc->Free().SetFree(2, true);
    Sent();
    mc->Free().SetValue(2, "-");
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(mc->Free().ValueHoldsNumber(2));
    mc->Free().SetValue(2, "");
    EXPECT_TRUE(Sent().empty());
    mc->Free().SetValue(2, "-5");
    EXPECT_FALSE(Sent().empty());
}

// ---- Inside the travel ----

TEST_F(Safety, TargetsOutsideTheTravelAreRefused) {
    struct Case {
        const char* target;
        bool sent;
        const char* limit;
    };
    // Both exact limits (5900 and -400) are accepted, and anything beyond them by any amount is
    // refused. "1e9" parses as a number, so it is refused by the limit and not as bad text.
    for (const Case& c : {Case{"9000", false, "positive limit 5900 of X"},
                          Case{"1e9", false, "positive limit 5900 of X"},
                          Case{"5900.01", false, "positive limit 5900 of X"},
                          Case{"-400.5", false, "negative limit -400 of X"}, Case{"5900", true, ""},
                          Case{"-400", true, ""}, Case{"0", true, ""}}) {
        SCOPED_TRACE(c.target);
        mc->Jog().SetBox(0, AxisBox::Move, c.target);
        Sent();
        host.messages.clear();
        mc->Jog().MoveTo(0);
        const Strings sent = Sent();
        if (c.sent) {
            // Two commands go out, the speed and then the move in counts, so 5900 becomes "#1J="
            // followed by 59000.
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[1], "&1%100#1J=" + NumText(StrictNum(c.target).value() * 10));
            EXPECT_TRUE(host.messages.empty());
        } else {
            EXPECT_TRUE(sent.empty()) << ::testing::PrintToString(sent);
            ASSERT_EQ(host.messages.size(), 1u);
            // The message quotes the target in its trimmed number form, next to the limit it
            // crosses.
            EXPECT_NE(Told().find(std::string("X Target: ") + NumTextTrim(*StrictNum(c.target))),
                      std::string::npos)
                << Told();
            EXPECT_NE(Told().find(c.limit), std::string::npos) << Told();
        }
    }
}

TEST_F(Safety, StepsEndingOutsideTheTravelAreRefused) {
    // 5850 + 100 = 5950, which is past 5900. The step is refused only after "^P" reads the
    // position.
    PlaceX(5850);
    Sent();
    mc->Jog().SetBox(0, AxisBox::Step, "100");
    Sent();
    mc->Jog().StepPlus(0);
    EXPECT_EQ(Sent(), (Strings{"^P"})) << "the position is asked, nothing moves";
    EXPECT_NE(Told().find("X Step: the step of 100 from 5850 would end at 5950, which lies beyond "
                          "the positive limit 5900 of X."),
              std::string::npos)
        << Told();

    // Stepping back 100 from 5850 ends at 5750. It sends the speed 10 / 6 = 1.6666667 and 100 * 10
    // = 1000 counts.
    mc->Jog().StepMinus(0); // back is fine
    EXPECT_EQ(Sent(), (Strings{"^P", "I122= 1.6666667", "&1%100#1J^- 1000"}));
    // Lets the step finish, then tries a step of -1e9, which ends far below -400.
    Engine().Advance(10000);
    mc->Jog().SetBox(0, AxisBox::Step, "1e9");
    Sent();
    mc->Jog().StepMinus(0);
    EXPECT_EQ(Sent(), (Strings{"^P"}));
    EXPECT_NE(Told().find("negative limit -400 of X"), std::string::npos) << Told();

    // Where the axis stands is not known: no step.
    mc->Jog().SetBox(0, AxisBox::Step, "1");
    // An empty reply to "^P" leaves the position unknown, so even a step of 1 is refused.
    host.controlReply = "";
    Sent();
    host.messages.clear();
    mc->Jog().StepPlus(0);
    EXPECT_EQ(Sent(), (Strings{"^P"}));
    EXPECT_NE(Told().find("present position of X is not known"), std::string::npos) << Told();
}

TEST_F(Safety, DynamicXYMovesOnlyToAChosenTargetInsideTheTravel) {
    // With no click, no target exists yet, and the move asks the operator to click one.
    mc->DynXY().Move(); // nothing clicked: the captions' 0 is nobody's target
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(Told().find("click the target"), std::string::npos) << Told();

    // 5915 is beyond X's 5900, so the move is refused with the X limit.
    mc->DynXY().Click(5915, 100, true); // in the picture's margin, beyond X
    Sent();
    mc->DynXY().Move();
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(Told().find("positive limit 5900 of X"), std::string::npos) << Told();

    // The click at (1000, 500) sends both speeds first, then both moves in counts: 10000 and 5000.
    mc->DynXY().Click(1000, 500, true);
    Sent();
    mc->DynXY().Move();
    EXPECT_EQ(Sent(), (Strings{"I122= 1.6666667", "I222= 1.6666667", "&1%100#1J= 10000",
                               "&1%100#2J= 5000"}));
}

// ---- A held key is one motion ----

TEST_F(Safety, TheKeyboardsRepeatIsNoRelease) {
    ASSERT_TRUE(mc->KeyboardJog(Qt::Key_Right, ctrl, 0));
    EXPECT_EQ(Sent(), (Strings{"I122= 1.6666667", "&1%100#1J+"}));
    // Each unmarked release leaves a release pending. The next press ends it, so neither a stop
    // nor a new jog goes out while the key is held.
    for (int i = 0; i < 10; ++i) { // X11: release and press pairs, unmarked
        mc->ArrowKeyReleased(Qt::Key_Right);
        EXPECT_TRUE(mc->ReleasePending());
        EXPECT_TRUE(mc->KeyboardJog(Qt::Key_Right, ctrl, 0));
        EXPECT_TRUE(mc->KeyboardJog(Qt::Key_Right, ctrl, 0)); // and a repeat marked as one
    }
    EXPECT_TRUE(Sent().empty()) << "no stop, no new jog while the key is held";
    EXPECT_TRUE(mc->Jog().JogHeld());

    mc->ArrowKeyReleased(Qt::Key_Right);
    EXPECT_TRUE(Sent().empty()) << "not yet: a repeat may follow";
    // The release stands once no press follows within the gap.
    for (int i = 0; i < 200 && mc->ReleasePending(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
    EXPECT_FALSE(mc->Jog().JogHeld());

    // Another key pressed after a release: that release was real, its stop comes first.
    mc->KeyboardJog(Qt::Key_Right, ctrl, 0);
    mc->ArrowKeyReleased(Qt::Key_Right);
    Sent();
    mc->KeyboardJog(Qt::Key_Left, ctrl, 0);
    EXPECT_EQ(Sent(), (Strings{kStop, kStop, "I122= 1.6666667", "&1%100#1J-"}));
    // Leaving the window with a release pending stops at once.
    mc->ArrowKeyReleased(Qt::Key_Left);
    // Deactivation does not wait out the gap: it stops at once and clears the pending release.
    mc->WindowDeactivated();
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
    EXPECT_FALSE(mc->ReleasePending());
}

// ---- Bounded jogs ----

TEST_F(Safety, ABoundedJogIsReissuedWhileHeldAndHaltsWhenTheStationFallsSilent) {
    mc->SetJogMode(JogMode::Bounded);
    ASSERT_TRUE(mc->KeyboardJog(Qt::Key_Right, ctrl, 0)); // 10 m/min: 1.67 counts/ms
    const std::string piece = "&1%100#1J^ 500.00001";     // 300 ms of it
    EXPECT_EQ(Sent(), (Strings{"I122= 1.6666667", piece}));
    EXPECT_TRUE(mc->ReissueActive());
    // Each tick advances the engine by one reissue period and sends one piece, so 30 ticks give 30
    // identical pieces.
    for (int i = 0; i < 30; ++i) { // three seconds held
        Engine().Advance(ManualControl::kReissueMs);
        mc->ReissueTick();
    }
    const Strings sent = Sent();
    EXPECT_EQ(sent.size(), 30u);
    EXPECT_TRUE(
        std::all_of(sent.begin(), sent.end(), [&](const std::string& c) { return c == piece; }));
    // Three seconds at 10 / 6 counts per ms is about 5000 counts.
    const double held = Engine().Motor(1).pos;
    EXPECT_NEAR(held, 5000, 20) << "moving at its speed all along";

    // No more pieces (the station or its link froze): the axis halts within one piece.
    Engine().Advance(10000);
    // With the pieces stopped, the axis travels at most the last piece's 500.00001 counts and then
    // goes idle.
    EXPECT_LE(Engine().Motor(1).pos - held, 500.00001);
    EXPECT_EQ(Engine().Motor(1).mode, sim::SimMotor::Mode::Idle);

    mc->ArrowKeyReleased(Qt::Key_Right);
    // Calls the release timeout directly instead of waiting for its timer.
    mc->ReleaseTimeout();
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
    EXPECT_FALSE(mc->ReissueActive());

    // The up-down control: the same pieces for its axis, its own stop on release.
    mc->Jog().UpDownPressed(2, true);
    EXPECT_EQ(Sent(), (Strings{"&1%100I322= 1.6666667", "&1%100#3J^- 500.00001"}));
    mc->ReissueTick();
    EXPECT_EQ(Sent(), (Strings{"&1%100#3J^- 500.00001"}));
    mc->Jog().UpDownReleased(2);
    EXPECT_EQ(Sent(), (Strings{"#3J/"}));
    mc->ReissueTick();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(mc->ReissueActive());
}

TEST_F(Safety, APlainJogRunsOnWhenTheStationFallsSilent) {
    // A continuous jog has no pieces. After the 3 s warm-up, 10000 ms × 10 / 6 counts per ms ≈
    // 16666.7 more counts pass with no further command.
    mc->KeyboardJog(Qt::Key_Right, ctrl, 0);
    Engine().Advance(3000);
    const double held = Engine().Motor(1).pos;
    Engine().Advance(10000);
    EXPECT_NEAR(Engine().Motor(1).pos - held, 16666.7, 1) << "why bounded jogs are the default";
}

TEST_F(Safety, JogsAreBoundedUnlessTheHomeAsksForContinuous) {
    // The fixture's SetJogMode(Continuous) does not survive entering the page. Only a stored
    // "Continuous" keeps it.
    mc->ManualShown(ManualControl::AxisPage);
    EXPECT_EQ(mc->Mode(), JogMode::Bounded);
    mc->ManualLeft();
    WriteIni("ManualControl", "JogMode", "Continuous");
    mc->ManualShown(ManualControl::AxisPage);
    EXPECT_EQ(mc->Mode(), JogMode::Continuous);
}

// ---- A jog never outlives its link ----

class LinkLoss : public Safety {
  protected:
    void SetUp() override {
        Safety::SetUp();
        // On reopening, the link calls LinkReopened, which sends any owed stop before anything
        // else. received records what reached the controller, which host.sent does not show.
        host.link.SetOpenedHook([this] { mc->LinkReopened(); });
        host.link.SetVirtualReceiver([this](const std::string& c) { received.push_back(c); });
    }
    void DropLink() {
        sim::FaultPlan drop;
        // The link drops after one more command, so the next command that goes out fails it.
        drop.dropAfter = 1;
        host.link.SetVirtualFaults(drop);
    }
    void Reconnect() {
        // Clears the faults and the record first, so received begins with the first thing sent
        // after the reopen.
        host.link.SetVirtualFaults({});
        received.clear();
        host.link.TryConnect();
        ASSERT_TRUE(host.link.IsConnected());
    }
    Strings received; // what reached the controller
};

TEST_F(LinkLoss, TheReleasesLostStopIsTheFirstCommandWhenTheLinkIsBack) {
    mc->KeyboardJog(Qt::Key_Right, ctrl, 0);
    DropLink();
    // The display's poll is the command that fails the link.
    mc->DisplayTick(); // the link fails under the display
    EXPECT_FALSE(host.link.IsConnected());
    mc->ArrowKeyReleased(Qt::Key_Right);
    mc->ReleaseTimeout(); // the stop cannot go out
    EXPECT_TRUE(mc->StopOwed());
    Engine().Advance(2000);
    EXPECT_EQ(Engine().Motor(1).mode, sim::SimMotor::Mode::Jog) << "X runs on meanwhile";

    Reconnect();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), kStop);
    EXPECT_EQ(Engine().Motor(1).mode, sim::SimMotor::Mode::Idle);
    EXPECT_FALSE(mc->StopOwed());
    // A command sent later lands after the stop.
    host.link.GetResponse("m999"); // what a poll sends next comes after
    EXPECT_EQ(received.back(), "m999");

    // The message goes out through the event loop only after the link is open, so it needs
    // processEvents.
    QCoreApplication::processEvents(); // the operator is told once the link is open
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("failed while an axis was moving"), std::string::npos)
        << host.messages[0];
}

TEST_F(LinkLoss, AJogStillHeldWhenTheLinkComesBackIsStoppedAndEnded) {
    mc->SetJogMode(JogMode::Bounded);
    // Ctrl+Down on the XY page jogs Y, as a bounded jog. Its reissue tick is what fails the link.
    mc->KeyboardJog(Qt::Key_Down, ctrl, 0);
    DropLink();
    mc->ReissueTick();
    EXPECT_FALSE(host.link.IsConnected());
    Reconnect(); // the key is still down
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), kStop);
    EXPECT_FALSE(mc->Jog().JogHeld()) << "the operator presses again to jog on";
    EXPECT_FALSE(mc->ReissueActive());
    QCoreApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("while Y was jogging"), std::string::npos) << host.messages[0];

    // The key's release afterwards stops once more; a later loss with nothing held and
    // nothing owed sends nothing first.
    mc->ArrowKeyReleased(Qt::Key_Down);
    mc->ReleaseTimeout();
    host.messages.clear();
    DropLink();
    mc->DisplayTick();
    ASSERT_FALSE(host.link.IsConnected());
    Reconnect();
    EXPECT_TRUE(received.empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.messages.empty());
}

// ---- The demo machine ----

TEST(DemoLimits, TheControllerGetsTheTravelTheStationKnows) {
    // Builds the download from the demo's MachineLimits at a resolution of 10 and compares it byte
    // for byte with the demo's Limit_Parameters. The X limit of 5900 shows up as 59000, that is,
    // times 10, ending in CRLF.
    Grid grid = MakeLimitsGrid();
    ASSERT_TRUE(LoadGridFile(grid, std::string(KVN_DEMO_HOME) + "/MachineLimits"));
    const double res[3] = {10, 10, 10}; // the demo's encoder resolutions
    const LimitsDownload download = BuildLimitsDownload(grid, res);
    std::ifstream in(std::string(KVN_DEMO_HOME) + "/functions/Limit_Parameters", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), download.fileText)
        << "the demo's Limit_Parameters is what the station writes from its MachineLimits";
    const LimitsRec rec = LimitsFromGrid(grid);
    EXPECT_EQ(rec.PosLim[0], 5900);
    EXPECT_NE(text.str().find("I113= 59000\r\n"), std::string::npos);
}

} // namespace
} // namespace kvn::test
