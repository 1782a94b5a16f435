// The station against kvn-sim over TCP, the controller frozen while Ctrl + arrow is held and
// the key let go during the freeze: when the link is back, the stop of every jog is the first
// command on it, before the poll's queries, and the axis stands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "manual/ManualControl.h"
#include "manual/link/FrozenSim.h"
#include "station/Station.h"
#include "support/ScratchDir.h"
#include "util/Numbers.h"

namespace kvn::test {
namespace {

namespace fs = std::filesystem;
const std::string kStop = "#1J/#2J/#3J/";

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class JogLinkFreeze : public ::testing::TestWithParam<JogMode> {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "kvn_manual_link_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
#ifndef KVN_SIM_EXE
        GTEST_SKIP() << "kvn-sim is not built";
#else
        fs::copy(KVN_DEMO_HOME, scratch.Path(), fs::copy_options::recursive);
        SetAppDir(scratch.Dir());
        sim = std::make_unique<FrozenSim>(KVN_SIM_EXE, scratch.Dir() + "sim.log");
        ASSERT_NE(sim->Port(), 0) << "kvn-sim did not start";
        WriteIni("Communications", "Link", "ethernet");
        WriteIni("Communications", "Host", "127.0.0.1");
        WriteIni("Communications", "Port", std::to_string(sim->Port()));
        WriteIni("Communications", "Timeout", "1000");
        link = std::make_unique<ControllerLink>();
        station = std::make_unique<Station>(*link, prompts);
        station->SetCommandLog([this](const std::string& c) { sent.push_back(c); });
        station->SetPumpHook([] {});
        station->Load();
        ASSERT_TRUE(link->IsConnected());
#endif
    }
    void TearDown() override {
        station.reset();
        link.reset();
        sim.reset();
    }

    // X in mm as the controller reports it; nullopt without a report.
    std::optional<double> X() {
        const auto v = station->Manual().PresentPositions();
        if (!v) return std::nullopt;
        return (*v)[0];
    }

    ScratchDir scratch{"kvn_jog_freeze"};
    ScriptedPrompts prompts;
    std::unique_ptr<FrozenSim> sim;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<Station> station;
    std::vector<std::string> sent;
};

TEST_P(JogLinkFreeze, TheStopIsTheFirstCommandWhenTheLinkIsBack) {
    ManualControl& manual = station->Manual();
    manual.ManualShown(ManualControl::AxisPage); // velocities from the demo: X 10 m/min
    manual.SetJogMode(GetParam());
    ASSERT_TRUE(station->Run().StartEnabled()) << "the demo's run list is loaded";
    ASSERT_TRUE(manual.KeyboardJog(Qt::Key_Right, Qt::ControlModifier, 0));
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 400) { // the key held: a bounded jog's pieces follow
        manual.ReissueTick();
        Sleep(ManualControl::kReissueMs);
    }
    const std::optional<double> before = X();
    ASSERT_TRUE(before);
    EXPECT_GT(*before, 10) << "X moves";

    sim->Freeze();
    // The key is let go during the freeze: its stop does not get through in time.
    manual.ArrowKeyReleased(Qt::Key_Right);
    manual.ReleaseTimeout();
    EXPECT_FALSE(link->IsConnected());
    EXPECT_TRUE(manual.StopOwed());
    QElapsedTimer frozen;
    frozen.start();
    while (frozen.elapsed() < 2000) { // the poll keeps trying meanwhile
        station->Poll().MsgTick();
        Sleep(200);
    }
    const size_t logMark = sim->Log().size();
    sim->Thaw();

    // The poll reconnects; what the station sends first on the new link is the stop.
    size_t firstOnNewLink = 0;
    QElapsedTimer back;
    back.start();
    while (!link->IsConnected() && back.elapsed() < 15000) {
        firstOnNewLink = sent.size();
        station->Poll().MsgTick();
        if (!link->IsConnected()) Sleep(50);
    }
    ASSERT_TRUE(link->IsConnected());
    ASSERT_LT(firstOnNewLink, sent.size());
    EXPECT_EQ(sent[firstOnNewLink], kStop);
    EXPECT_FALSE(manual.StopOwed());
    for (int i = 0; i < 3; ++i) // the poll goes on as usual
        station->Poll().MsgTick();

    // In the controller's log: the new connection's probe, then the stop, then the poll.
    const std::vector<std::string> log = sim->Log();
    ASSERT_GT(log.size(), logMark);
    const auto probe = std::find(log.begin() + static_cast<long>(logMark), log.end(), "m999");
    ASSERT_NE(probe, log.end());
    ASSERT_NE(probe + 1, log.end());
    EXPECT_EQ(*(probe + 1), kStop) << "after the probe that opened the link";

    // X stands; how far it went after the freeze began is the jog mode's figure.
    const std::optional<double> stopped = X();
    ASSERT_TRUE(stopped);
    Sleep(300);
    EXPECT_EQ(X(), stopped) << "X stands";
    const double travel = *stopped - *before;
    RecordProperty("travel_after_freeze_mm", std::to_string(travel));
    if (GetParam() == JogMode::Bounded) {
        EXPECT_LE(travel, 10.0 * 1000 / 60000 * ManualControl::kPieceMs + 5)
            << "one piece at most: 10 m/min for " << ManualControl::kPieceMs << " ms";
    }
    // The operator hears of it.
    QCoreApplication::processEvents();
    ASSERT_FALSE(prompts.Asked().empty());
    EXPECT_EQ(prompts.Asked().back().title, "Jog Interrupted");
}

INSTANTIATE_TEST_SUITE_P(Manual, JogLinkFreeze,
                         ::testing::Values(JogMode::Continuous, JogMode::Bounded),
                         [](const auto& info) {
                             return info.param == JogMode::Bounded ? std::string("Bounded")
                                                                   : std::string("Continuous");
                         });

} // namespace
} // namespace kvn::test
