// The state a real station publishes while it runs a list on the virtual controller.
#include "station/StationFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <thread>

#include "config/Config.h"
#include "share/PlantMonitoring.h"
#include "sim/FaultPlan.h"
#include "support/Mosquitto.h"

namespace kvn::test {

namespace {

using namespace std::chrono_literals;

// Each test runs a station whose ini points the position share at a loopback broker, with a
// subscriber on kvn/station/# joined before PlantMonitoring exists, so even the first state is
// seen.
class StationStateTest : public StationFixture {
  protected:
    void SetUp() override {
        // Skipping before the station fixture's set-up means nothing is started without a broker.
        if (MosquittoBinary().empty())
            GTEST_SKIP() << "the mosquitto broker is not installed (Debian package \"mosquitto\"); "
                            "the MQTT tests need a real broker";
        StationFixture::SetUp();
        ASSERT_TRUE(broker_.Start()) << "mosquitto did not start";
        WriteIni("PositionShare", "Broker", broker_.Address());
        WriteIni("PositionShare", "Topic", "kvn/station");
        sub_ = std::make_unique<MqttSubscriber>(broker_.Port(), "kvn/station/#");
        ASSERT_TRUE(sub_->WaitSubscribed());
        monitoring_ = std::make_unique<PlantMonitoring>(*station_);
        // Polls up to 1000 times at 10 ms, about ten seconds, for the share to connect.
        for (int i = 0; i < 1000 && !monitoring_->Share().ObtainHandles(); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(monitoring_->Share().ObtainHandles()) << monitoring_->Share().Status();
        publisher_ = &monitoring_->State();
        publisher_->SetMinIntervalMs(0); // every change, so that the test sees each step
    }
    void TearDown() override {
        // Monitoring was built on *station_, so it goes before the subscriber and before the
        // station fixture's tear-down.
        monitoring_.reset();
        sub_.reset();
        StationFixture::TearDown();
    }

    // The latest state the subscriber holds once pred accepts one.
    std::optional<QJsonObject> SeeState(const std::function<bool(const QJsonObject&)>& pred,
                                        size_t from = 0) {
        // Only messages from index from onward count, so a state received before the action under
        // test cannot satisfy pred.
        auto m = sub_->WaitFor(
            [&](const MqttMessage& m) {
                return m.topic == "kvn/station/state" &&
                       pred(QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object());
            },
            10s, from);
        if (!m) return std::nullopt;
        // Returns the matched state itself, parsed a second time from its payload.
        return QJsonDocument::fromJson(QByteArray::fromStdString(m->payload)).object();
    }

    MosquittoBroker broker_;
    std::unique_ptr<MqttSubscriber> sub_;
    std::unique_ptr<PlantMonitoring> monitoring_;
    StatePublisher* publisher_ = nullptr;
};

TEST_F(StationStateTest, TheStateFollowsARunFromStartToStop) {
    // Created before the start-up, as the window does: off line until the link is up.
    ASSERT_TRUE(SeeState([](const QJsonObject& o) { return o["link"] == "off line"; }));
    LoadStation();
    // LoadStation brings the virtual link up; the state then shows it, still idle and not homed.
    auto idle = SeeState([](const QJsonObject& o) { return o["link"] == "virtual"; });
    ASSERT_TRUE(idle);
    EXPECT_EQ((*idle)["run"], "idle");
    EXPECT_EQ((*idle)["homing"], "not homed");

    SetRow(1, "A.NC", "S");
    station_->List().Cells().SetActive(1, ColProgram);
    station_->List().CellLeft();
    // Makes a start that is not enabled fail here, not later as a missing running state.
    ASSERT_TRUE(station_->Run().StartEnabled());
    station_->Run().Start();
    Tick(2);
    auto running = SeeState(
        [](const QJsonObject& o) { return o["run"] == "running" && o["entry"].isObject(); });
    ASSERT_TRUE(running);
    const QJsonObject entry = (*running)["entry"].toObject();
    EXPECT_EQ(entry["program"], "A.NC");
    EXPECT_EQ(entry["field"], "S");
    EXPECT_EQ(entry["row"], 1);
    EXPECT_EQ((*running)["homing"], "homed");

    // The progress strip's figures ride along once the controller executes the entry's lines.
    std::optional<MqttMessage> progress;
    // Up to 20 ticks, each followed by a wait of at most 300 ms for a state with a positive line
    // and a numeric per cent.
    for (int i = 0; i < 20 && !progress; ++i) {
        Tick(1);
        progress = sub_->WaitFor(
            [](const MqttMessage& m) {
                const QJsonObject o =
                    QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object();
                return m.topic == "kvn/station/state" && o["line"].toInt() > 0 &&
                       o["percent"].isDouble();
            },
            300ms);
    }
    EXPECT_TRUE(progress) << "no state with the executing line and per cent";
    // The started job event names the entry's program.
    EXPECT_TRUE(sub_->WaitFor([](const MqttMessage& m) {
        return m.topic == "kvn/station/jobs" &&
               m.payload.find("\"started\"") != std::string::npos &&
               m.payload.find("A.NC") != std::string::npos;
    }));

    // Hold: the poll lights "Feed Hold", the state says held; pressed again, running.
    size_t before = sub_->Count();
    station_->Run().Hold();
    for (int i = 0; i < 3; ++i)
        Pump();
    auto held = SeeState([](const QJsonObject& o) { return o["run"] == "held"; }, before);
    ASSERT_TRUE(held);
    EXPECT_TRUE((*held)["systemMessages"].toArray().contains("Feed Hold"));
    // A fresh mark, so the earlier running states cannot answer the resume.
    before = sub_->Count();
    station_->Run().Hold();
    for (int i = 0; i < 3; ++i)
        Pump();
    ASSERT_TRUE(SeeState([](const QJsonObject& o) { return o["run"] == "running"; }, before));

    before = sub_->Count();
    station_->Run().Stop();
    auto stopped = SeeState([](const QJsonObject& o) { return o["run"] == "idle"; }, before);
    ASSERT_TRUE(stopped);
    // Stopping clears the entry along with the run.
    EXPECT_TRUE((*stopped)["entry"].isNull());
    for (int i = 0; i < 3; ++i)
        Pump();
    // The stop also reaches the jobs topic as an event with the result stopped.
    EXPECT_TRUE(sub_->WaitFor([](const MqttMessage& m) {
        return m.topic == "kvn/station/jobs" && m.payload.find("\"stopped\"") != std::string::npos;
    }));
}

TEST_F(StationStateTest, WhileTheLinkIsLostWhatOnlyTheControllerKnowsIsUnknown) {
    LoadStation();
    SetRow(1, "A.NC", "S");
    station_->List().Cells().SetActive(1, ColProgram);
    station_->List().CellLeft();
    station_->Run().Start();
    Tick(2);
    ASSERT_TRUE(SeeState([](const QJsonObject& o) {
        return o["run"] == "running" && o["homing"] == "homed" && o["systemMessages"].isArray();
    }));

    const size_t before = sub_->Count();
    // The two fault plans take the virtual link down; a state after before must then show it off
    // line.
    link_->SetVirtualFaults(*sim::ParseFaultPlan("drop=1"));
    Tick(1);
    link_->SetVirtualFaults(*sim::ParseFaultPlan("refuse"));
    for (int i = 0; i < 3; ++i)
        Pump();
    auto lost = SeeState([](const QJsonObject& o) { return o["link"] == "off line"; }, before);
    ASSERT_TRUE(lost) << "the lost link never showed";
    EXPECT_EQ((*lost)["homing"], "unknown");
    // The same fields that go null in the publisher test when the controller is not known.
    for (const char* key : {"line", "percent", "remaining", "systemMessages", "machineMessages"})
        EXPECT_TRUE((*lost)[key].isNull()) << key;
    // The run itself is the station's: it waits for the link, it has not ended.
    EXPECT_EQ((*lost)["run"], "running");
    EXPECT_TRUE((*lost)["entry"].isObject());
    // An empty plan lifts the faults before tear-down.
    link_->SetVirtualFaults({});
}

} // namespace

} // namespace kvn::test
