// The station's state and job events as a subscriber sees them.
#include "ShareFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "share/MqttClient.h"
#include "share/StatePublisher.h"
#include "support/LinkCutProxy.h"

namespace kvn::test {

namespace {

// Parses one payload; a payload that is not a JSON object yields an empty object, so a lookup on
// it reads as undefined instead of failing.
QJsonObject Json(const std::string& payload) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
}

// Each test gets a registered share that is ready before the subscriber joins, and a publisher
// whose callback reads state_ on every call, so a test edits state_ and then calls Update.
class StatePublisherTest : public ShareFixture {
  protected:
    void SetUp() override {
        ShareFixture::SetUp();
        // The base set-up skips without a mosquitto binary or fails when the broker does not
        // start; going on would use a null broker_ in Settings().
        if (IsSkipped() || HasFatalFailure()) return;
        share_ = std::make_unique<PositionShare>(Settings());
        share_->Register("Pos Server");
        ASSERT_TRUE(WaitReady(*share_));
        sub_ = Subscribe();
        publisher_ = std::make_unique<StatePublisher>(*share_, [this] { return state_; });
    }
    void TearDown() override {
        // The publisher was built on *share_, so it goes first, and both go before the subscriber
        // and the fixture's broker.
        publisher_.reset();
        share_.reset();
    }
    std::vector<QJsonObject> States() const {
        std::vector<QJsonObject> out;
        // Every message seen so far on the state topic, in arrival order, so back() is the latest.
        for (auto& m : sub_->On(topic_ + "/state"))
            out.push_back(Json(m.payload));
        return out;
    }
    bool SeeState(const std::function<bool(const QJsonObject&)>& pred,
                  std::chrono::milliseconds t = 10s) {
        // Spinning the event loop lets the publisher's timers fire; each pass re-reads all states,
        // so any matching state, not only the newest, ends the wait.
        return Spin(
            [&] {
                for (auto& s : States())
                    if (pred(s)) return true;
                return false;
            },
            t);
    }

    PlantState state_;
    std::unique_ptr<PositionShare> share_;
    std::unique_ptr<MqttSubscriber> sub_;
    std::unique_ptr<StatePublisher> publisher_;
};

TEST_F(StatePublisherTest, TheStateObjectTellsLinkRunEntryLineHomingAndLitMessages) {
    state_.link = "virtual";
    state_.run = "running";
    state_.row = 2;
    state_.program = "SHELF";
    state_.field = 9; // FS
    state_.line = 37;
    state_.homing = "homed";
    state_.systemMessages = {"Air Pressure"};
    state_.machineMessages = {"E-Stop", "Door Open"};
    publisher_->Update();
    ASSERT_TRUE(SeeState([](const QJsonObject& o) { return o["run"] == "running"; }));
    const QJsonObject o = States().back();
    EXPECT_EQ(o["station"], "online");
    EXPECT_EQ(o["link"], "virtual");
    EXPECT_EQ(o["entry"]["row"], 2);
    EXPECT_EQ(o["entry"]["program"], "SHELF");
    // Field 9 goes out twice: as its name under field and as its number under fieldNo.
    EXPECT_EQ(o["entry"]["field"], "FS");
    EXPECT_EQ(o["entry"]["fieldNo"], 9);
    EXPECT_EQ(o["line"], 37);
    EXPECT_EQ(o["homing"], "homed");
    EXPECT_EQ(o["systemMessages"].toArray(), QJsonArray({"Air Pressure"}));
    EXPECT_EQ(o["machineMessages"].toArray(), QJsonArray({"E-Stop", "Door Open"}));
    EXPECT_TRUE(o["time"].isString());
    // Retained: a subscriber that comes later reads it at once.
    auto later = Subscribe();
    // A fresh subscriber gets the last state from the broker without any new Update, flagged as
    // retained.
    auto retained =
        later->WaitFor([&](const MqttMessage& m) { return m.topic == topic_ + "/state"; });
    ASSERT_TRUE(retained);
    EXPECT_TRUE(retained->retained);
    EXPECT_EQ(Json(retained->payload)["line"], 37);

    // Idle: no entry, no line.
    state_ = PlantState{};
    publisher_->Update();
    ASSERT_TRUE(SeeState([](const QJsonObject& o) { return o["run"] == "idle"; }));
    EXPECT_TRUE(States().back()["entry"].isNull());
    EXPECT_TRUE(States().back()["line"].isNull());
    EXPECT_EQ(States().back()["link"], "off line");
}

TEST_F(StatePublisherTest, WithoutTheControllerItsFieldsAreUnknownAndNamesAreUtf8) {
    state_.run = "running";
    state_.row = 1;
    state_.program = "\xc3\x9cMLAUT\xe2\x82\xac"; // a file name as the file system writes it
    state_.line = 37;
    state_.percent = 40;
    state_.remainingSec = 12;
    state_.homing = "homing";
    state_.systemMessages = {"Program Running"};
    // With controllerKnown false, line, percent, remaining and both message lists go out null
    // although they are set, and homing reads unknown instead of the stored value.
    state_.controllerKnown = false;
    publisher_->Update();
    ASSERT_TRUE(SeeState([](const QJsonObject& o) { return o["run"] == "running"; }));
    const QJsonObject o = States().back();
    EXPECT_EQ(o["entry"]["program"].toString(), QString::fromUtf8("\xc3\x9cMLAUT\xe2\x82\xac"));
    for (const char* key : {"line", "percent", "remaining", "systemMessages", "machineMessages"})
        EXPECT_TRUE(o[key].isNull()) << key;
    EXPECT_EQ(o["homing"], "unknown");

    // A name that is not UTF-8 (a label's single bytes) still reads as it was typed.
    JobRecord job;
    job.row = 1;
    // The expected string re-encodes the lone non-ASCII byte as a two-byte UTF-8 sequence, so a
    // name that is not valid UTF-8 is read one byte per character.
    job.program = "ESPA\xd1"
                  "A";
    job.startSec = 1'780'000'000;
    publisher_->JobStarted(job);
    auto started = sub_->WaitFor(
        [](const MqttMessage& m) { return m.payload.find("started") != std::string::npos; });
    ASSERT_TRUE(started);
    EXPECT_EQ(Json(started->payload)["program"].toString(), QString::fromUtf8("ESPA\xc3\x91"
                                                                              "A"));
}

TEST_F(StatePublisherTest, ChangesGoOutAtMostOnceASecondAndTheLastOneIsNotLost) {
    publisher_->Update();
    ASSERT_TRUE(SeeState([](const QJsonObject&) { return true; }));
    const auto first = std::chrono::steady_clock::now();
    // Ten changes inside a few hundred milliseconds.
    for (int line = 1; line <= 10; ++line) {
        state_.line = line;
        publisher_->Update();
        // A never-true predicate makes this a plain 30 ms run of the event loop, so the ten
        // Updates span roughly 300 ms.
        Spin([] { return false; }, 30ms);
    }
    ASSERT_TRUE(SeeState([](const QJsonObject& o) { return o["line"] == 10; }, 5s));
    const auto states = sub_->On(topic_ + "/state");
    ASSERT_EQ(states.size(), 2u) << "the first state, then the state at the end of the second";
    // at is when the subscriber received the message; 800 ms leaves slack below the one-second
    // interval for delivery timing.
    EXPECT_GE(states[1].at - first, 800ms);

    // Nothing changed: nothing more goes out, however often it is asked.
    for (int i = 0; i < 5; ++i)
        publisher_->Update();
    // 1200 ms outlasts the interval, so any pending send would have arrived by now.
    Spin([] { return false; }, 1200ms);
    EXPECT_EQ(sub_->On(topic_ + "/state").size(), 2u);
}

TEST_F(StatePublisherTest, JobEventsTellProgramFieldTimesAndHowTheEntryEnded) {
    JobRecord job;
    job.row = 3;
    job.program = "DOOR";
    job.field = 3;
    job.startSec = 1'780'000'000;
    publisher_->JobStarted(job);
    // The same record ends 95 seconds after it started, so the expected end string lies 95 seconds
    // after the start string.
    job.endSec = job.startSec + 95;
    job.end = JobEnd::Error;
    job.line = 12;
    job.detail = "Following error X";
    publisher_->JobEnded(job);

    auto ended = sub_->WaitFor(
        [](const MqttMessage& m) { return m.payload.find("\"ended\"") != std::string::npos; });
    ASSERT_TRUE(ended);
    auto events = sub_->On(topic_ + "/jobs");
    ASSERT_EQ(events.size(), 2u);
    const QJsonObject s = Json(events[0].payload), e = Json(events[1].payload);
    // Job events are not retained, unlike the state.
    EXPECT_FALSE(events[0].retained);
    EXPECT_EQ(s["event"], "started");
    EXPECT_EQ(s["program"], "DOOR");
    EXPECT_EQ(s["field"], "S");
    // start is startSec rendered as UTC in ISO form with a trailing Z.
    EXPECT_EQ(s["start"], "2026-05-28T20:26:40Z");
    EXPECT_TRUE(s["end"].isNull());
    EXPECT_EQ(s["result"], "running");
    EXPECT_EQ(e["event"], "ended");
    EXPECT_EQ(e["end"], "2026-05-28T20:28:15Z");
    EXPECT_EQ(e["result"], "error");
    EXPECT_EQ(e["line"], 12);
    EXPECT_EQ(e["detail"], "Following error X");
    // One id for the job's start and end, another for the next job: a subscriber tells a
    // redelivered event from a new one by it.
    EXPECT_FALSE(s["id"].toString().isEmpty());
    EXPECT_EQ(s["id"], e["id"]);
    job.row = 4;
    // Only the row differs, yet this start must carry a new id.
    publisher_->JobStarted(job);
    ASSERT_TRUE(sub_->WaitFor(
        [](const MqttMessage& m) { return m.payload.find("\"row\":4") != std::string::npos; }));
    EXPECT_NE(Json(sub_->On(topic_ + "/jobs").back().payload)["id"], s["id"]);
}

TEST_F(StatePublisherTest, AJobEndWhileTheBrokerIsOutOfReachArrivesWhenItIsBack) {
    // This station reaches the broker through a link that can be cut; the subscriber does not.
    LinkCutProxy proxy(broker_->Port());
    ShareSettings s = Settings();
    s.broker = "127.0.0.1:" + std::to_string(proxy.Port());
    // The cut share publishes under its own topic below topic_, which sub_ still receives through
    // its topic_/# subscription.
    s.topic = topic_ + "/cut";
    PositionShare share(s);
    share.Register("Pos Server");
    ASSERT_TRUE(WaitReady(share));
    // A fixed default state, so only the job event is at stake here.
    StatePublisher publisher(share, [] { return PlantState{}; });

    JobRecord job;
    job.row = 1;
    job.program = "A";
    job.field = 1;
    job.startSec = 1'780'000'000;
    job.endSec = job.startSec + 5;
    job.end = JobEnd::Stopped;
    proxy.SetCut(true);
    // Waiting until the share itself reports not ready makes JobEnded run while the broker is out
    // of reach, not before the cut is noticed.
    ASSERT_TRUE(WaitNotReady(share));
    publisher.JobEnded(job);
    proxy.SetCut(false);
    ASSERT_TRUE(WaitReady(share));
    // Matched by topic alone, since only JobEnded publishes on the cut topic's jobs.
    auto m = sub_->WaitFor([&](const MqttMessage& m) { return m.topic == s.topic + "/jobs"; });
    ASSERT_TRUE(m);
    EXPECT_EQ(Json(m->payload)["result"], "stopped");
    EXPECT_EQ(Json(m->payload)["program"], "A");
}

} // namespace

} // namespace kvn::test
