// The state a real station publishes while it runs a list on the virtual controller.
#include "station/StationFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <thread>

#include "share/MqttClient.h"
#include "share/PositionShare.h"
#include "share/StatePublisher.h"
#include "share/StationPlantState.h"
#include "support/Mosquitto.h"

namespace kvn::test {

namespace {

using namespace std::chrono_literals;

class StationStateTest : public StationFixture {
  protected:
    void SetUp() override {
        if (MosquittoBinary().empty())
            GTEST_SKIP() << "the mosquitto broker is not installed (Debian package \"mosquitto\"); "
                            "the MQTT tests need a real broker";
        StationFixture::SetUp();
        ASSERT_TRUE(broker_.Start()) << "mosquitto did not start";
        ShareSettings s;
        s.broker = broker_.Address();
        s.topic = "kvn/station";
        share_ = std::make_unique<PositionShare>(s);
        share_->Register("Pos Server");
        sub_ = std::make_unique<MqttSubscriber>(broker_.Port(), "kvn/station/#");
        ASSERT_TRUE(sub_->WaitSubscribed());
        for (int i = 0; i < 1000 && !share_->ObtainHandles(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(share_->ObtainHandles()) << share_->Status();
        publisher_ = std::make_unique<StatePublisher>(*share_, [this] { return PlantStateOf(*station_); });
        publisher_->SetMinIntervalMs(0); // every change, so that the test sees each step
        QObject::connect(station_.get(), &Station::changed, publisher_.get(), &StatePublisher::Update);
        QObject::connect(station_.get(), &Station::messagesChanged, publisher_.get(), &StatePublisher::Update);
        QObject::connect(station_.get(), &Station::jobStarted, publisher_.get(), &StatePublisher::JobStarted);
        QObject::connect(station_.get(), &Station::jobEnded, publisher_.get(), &StatePublisher::JobEnded);
    }
    void TearDown() override {
        publisher_.reset();
        share_.reset();
        sub_.reset();
        StationFixture::TearDown();
    }

    // The latest state the subscriber holds once pred accepts one.
    std::optional<QJsonObject> SeeState(const std::function<bool(const QJsonObject&)>& pred, size_t from = 0) {
        auto m = sub_->WaitFor(
            [&](const MqttMessage& m) {
                return m.topic == "kvn/station/state" &&
                       pred(QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object());
            },
            10s, from);
        if (!m) return std::nullopt;
        return QJsonDocument::fromJson(QByteArray::fromStdString(m->payload)).object();
    }

    MosquittoBroker broker_;
    std::unique_ptr<PositionShare> share_;
    std::unique_ptr<MqttSubscriber> sub_;
    std::unique_ptr<StatePublisher> publisher_;
};

TEST_F(StationStateTest, TheStateFollowsARunFromStartToStop) {
    LoadStation();
    publisher_->Update();
    auto idle = SeeState([](const QJsonObject& o) { return o["run"] == "idle"; });
    ASSERT_TRUE(idle);
    EXPECT_EQ((*idle)["link"], "virtual");
    EXPECT_EQ((*idle)["homing"], "not homed");

    SetRow(1, "A.NC", "S");
    station_->RunList().SetActive(1, ColProgram);
    station_->CellLeft();
    ASSERT_TRUE(station_->StartEnabled());
    station_->Start();
    Tick(2);
    publisher_->Update();
    auto running = SeeState([](const QJsonObject& o) { return o["run"] == "running" && o["entry"].isObject(); });
    ASSERT_TRUE(running);
    const QJsonObject entry = (*running)["entry"].toObject();
    EXPECT_EQ(entry["program"], "A.NC");
    EXPECT_EQ(entry["field"], "S");
    EXPECT_EQ(entry["row"], 1);
    EXPECT_EQ((*running)["homing"], "homed");

    // Hold: the poll lights "Feed Hold", the state says held; pressed again, running.
    size_t before = sub_->Count();
    station_->Hold();
    for (int i = 0; i < 3; ++i) Pump();
    publisher_->Update();
    auto held = SeeState([](const QJsonObject& o) { return o["run"] == "held"; }, before);
    ASSERT_TRUE(held);
    EXPECT_TRUE((*held)["systemMessages"].toArray().contains("Feed Hold"));
    before = sub_->Count();
    station_->Hold();
    for (int i = 0; i < 3; ++i) Pump();
    publisher_->Update();
    ASSERT_TRUE(SeeState([](const QJsonObject& o) { return o["run"] == "running"; }, before));

    before = sub_->Count();
    station_->Stop();
    publisher_->Update();
    auto stopped = SeeState([](const QJsonObject& o) { return o["run"] == "idle"; }, before);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE((*stopped)["entry"].isNull());
}

} // namespace

} // namespace kvn::test
