// Three headless stations, each a korvane process of its own against a kvn-sim process, on one
// real broker: job requests from the plant as the stations meet them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/Config.h"
#include "support/Mosquitto.h"
#include "support/ScratchDir.h"

// Passed to posix_spawn so each child inherits this test's environment.
extern char** environ;

namespace kvn::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A program of ours with its standard output in a file; ended with SIGTERM.
class Process {
  public:
    // Standard output goes to out, which is truncated, and standard error is duplicated onto it.
    // argv[0] must be a path, because posix_spawn does no PATH search. If the spawn fails, pid_ is
    // -1, so Started() is false and the destructor does nothing.
    Process(std::vector<std::string> args, const fs::path& out) : out_(out) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Gives the child up to 100 polls of 50 ms, about 5 s, to exit after SIGTERM. After that it
    // sends SIGKILL and waits blocking, so no zombie is left.
    ~Process() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(50ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Started() const { return pid_ > 0; }
    std::string Output() const {
        std::ifstream in(out_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits for text in the output; the output from there on.
    std::string WaitOutput(const std::string& text, std::chrono::seconds timeout) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const std::string o = Output();
            if (const size_t at = o.find(text); at != std::string::npos) return o.substr(at);
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

  private:
    fs::path out_;
    pid_t pid_ = -1;
};

// Publishes once over MQTT 5, QoS 1, with the user property "user" when one is given.
bool PublishAs(int port, const std::string& topic, const std::string& payload,
               const std::string& user) {
    // A fresh client for each call, with a random client id and a clean session. ok only reflects
    // that the publish was queued; the PUBACK loop's result is not checked.
    mosquitto_lib_init();
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (mosquitto_connect(m, "127.0.0.1", port, 10) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(m);
        return false;
    }
    mosquitto_property* props = nullptr;
    if (!user.empty())
        mosquitto_property_add_string_pair(&props, MQTT_PROP_USER_PROPERTY, "user", user.c_str());
    int mid = 0;
    bool ok = mosquitto_publish_v5(m, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                   payload.data(), 1, false, props) == MOSQ_ERR_SUCCESS;
    mosquitto_property_free_all(&props);
    for (int i = 0; ok && i < 20; ++i) // the PUBACK, then goodbye
        mosquitto_loop(m, 50, 1);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
    return ok;
}

// Text that is not a JSON object gives an empty object, so every field lookup compares unequal.
QJsonObject JsonOf(const std::string& payload) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
}

class HeadlessJobsTest : public ::testing::Test {
  protected:
    static constexpr int kStations = 3;

    // The subscriber to kvn/fleet/# is waited on before any station starts, so no state or job
    // message is lost. Each station gets its own simulator, its own copy of the demo home and its
    // own ini settings.
    void SetUp() override {
        if (MosquittoBinary().empty())
            GTEST_SKIP() << "the mosquitto broker is not installed (Debian package \"mosquitto\")";
        ASSERT_TRUE(broker_.Start()) << "mosquitto did not start";
        sub_ = std::make_unique<MqttSubscriber>(broker_.Port(), "kvn/fleet/#");
        ASSERT_TRUE(sub_->WaitSubscribed());
        for (int i = 1; i <= kStations; ++i) {
            const fs::path dir = scratch_.Path() / ("m" + std::to_string(i));
            sims_.push_back(std::make_unique<Process>(
                std::vector<std::string>{KVN_SIM_EXE, "--listen", "127.0.0.1:0", "--speed", "20",
                                         "--home-delay", "0.2"},
                scratch_.Path() / ("sim" + std::to_string(i) + ".log")));
            const std::string listening = sims_.back()->WaitOutput("listening on 127.0.0.1:", 20s);
            ASSERT_FALSE(listening.empty()) << "kvn-sim did not start";
            const int port = std::atoi(listening.substr(listening.find(':') + 1).c_str());

            fs::copy(KVN_DEMO_HOME, dir, fs::copy_options::recursive);
            std::ofstream(dir / "runlists" / "0LastList", std::ios::trunc); // an empty list
            SetAppDir(dir.string() + "/");
            WriteIni("Communications", "Link", "ethernet");
            WriteIni("Communications", "Host", "127.0.0.1");
            WriteIni("Communications", "Port", std::to_string(port));
            WriteIni("PositionShare", "Broker", broker_.Address());
            WriteIni("PositionShare", "Topic", Topic(i));
            WriteIni("PlantJobs", "Enabled", "1");
            WriteIni("PlantJobs", "User", "plant");
            WriteIni("Headless", "Positions", "0");
            WriteIni("Preferences", "RunEachOnce", "1"); // a plant's job runs once
            stations_.push_back(std::make_unique<Process>(
                std::vector<std::string>{KORVANE_EXE, "--headless", "--home", dir.string()},
                scratch_.Path() / ("station" + std::to_string(i) + ".log")));
            ASSERT_TRUE(stations_.back()->Started());
        }
        // Each station on line, its controller reached.
        for (int i = 1; i <= kStations; ++i)
            ASSERT_TRUE(sub_->WaitFor(
                [&](const MqttMessage& m) {
                    return m.topic == Topic(i) + "/state" &&
                           JsonOf(m.payload)["link"] == "ethernet";
                },
                60s))
                << "station " << i << " did not come on line:\n"
                << stations_[size_t(i - 1)]->Output();
    }

    // Station 2 maps to "kvn/fleet/m2"; its replies and job events use sub-topics of this.
    static std::string Topic(int station) { return "kvn/fleet/m" + std::to_string(station); }

    // The reply to request id from the station.
    std::optional<QJsonObject> Reply(int station, const std::string& id,
                                     std::chrono::seconds timeout = 30s) {
        // Matches the reply topic and the request id. Returns nullopt when nothing matches before
        // the timeout.
        auto m = sub_->WaitFor(
            [&](const MqttMessage& m) {
                return m.topic == Topic(station) + "/jobs/reply" &&
                       JsonOf(m.payload)["id"] == QString::fromStdString(id);
            },
            timeout);
        if (!m) return std::nullopt;
        return JsonOf(m->payload);
    }
    // Counts only the messages the subscriber has already received on exactly this topic that pred
    // accepts. Callers wait before counting so that late messages are included.
    int Count(const std::string& topic, const std::function<bool(const QJsonObject&)>& pred) {
        int n = 0;
        for (const auto& m : sub_->On(topic))
            n += pred(JsonOf(m.payload)) ? 1 : 0;
        return n;
    }

    MosquittoBroker broker_;
    ScratchDir scratch_{"kvn_headless"};
    std::unique_ptr<MqttSubscriber> sub_;
    std::vector<std::unique_ptr<Process>> sims_, stations_;
};

// Station 2 gets SHELF on field S, must accept it at once, and must finish it. The repeat with the
// same id must be answered as a duplicate without a second start. The other two stations must
// start nothing.
TEST_F(HeadlessJobsTest, ARequestToOneStationIsAcceptedRunAndReportedOnce) {
    ASSERT_TRUE(PublishAs(broker_.Port(), Topic(2) + "/jobs/request",
                          R"({"id":"r1","program":"SHELF","field":"S"})", "plant"));
    const auto reply = Reply(2, "r1");
    ASSERT_TRUE(reply) << stations_[1]->Output();
    EXPECT_EQ((*reply)["result"], "accepted") << (*reply)["reason"].toString().toStdString();
    EXPECT_EQ((*reply)["start"], "now");

    const std::string jobs = Topic(2) + "/jobs";
    auto ended = sub_->WaitFor(
        [&](const MqttMessage& m) {
            return m.topic == jobs && JsonOf(m.payload)["event"] == "ended";
        },
        90s);
    ASSERT_TRUE(ended) << stations_[1]->Output();
    const QJsonObject end = JsonOf(ended->payload);
    EXPECT_EQ(end["program"], "SHELF");
    EXPECT_EQ(end["field"], "S");
    EXPECT_EQ(end["result"], "finished") << stations_[1]->Output();
    // The event's own id is used below, so the count of two checks that the start and end events
    // carry the same id.
    const QString id = end["id"].toString();
    ASSERT_FALSE(id.isEmpty());

    // The same order again (a QoS-1 repeat): answered as before, nothing runs again.
    ASSERT_TRUE(PublishAs(broker_.Port(), Topic(2) + "/jobs/request",
                          R"({"id":"r1","program":"SHELF","field":"S"})", "plant"));
    auto again = sub_->WaitFor(
        [&](const MqttMessage& m) {
            return m.topic == Topic(2) + "/jobs/reply" && JsonOf(m.payload)["duplicate"] == true;
        },
        30s);
    ASSERT_TRUE(again);
    EXPECT_EQ(JsonOf(again->payload)["result"], "accepted");
    std::this_thread::sleep_for(1500ms); // a wrongly started second run would show by now

    auto started = [&](const QJsonObject& o) { return o["event"] == "started"; };
    EXPECT_EQ(Count(jobs, started), 1) << stations_[1]->Output();
    EXPECT_EQ(Count(jobs, [](const QJsonObject& o) { return o["event"] == "ended"; }), 1);
    EXPECT_EQ(Count(jobs, [&](const QJsonObject& o) { return o["id"] == id; }), 2)
        << "the start and the end share the job's id";
    EXPECT_EQ(Count(Topic(2) + "/jobs/reply", [](const QJsonObject&) { return true; }), 2);
    for (int other : {1, 3})
        EXPECT_EQ(Count(Topic(other) + "/jobs", started), 0) << "station " << other;
}

// Each case goes to station 1 and must be refused with a reason containing the given text.
// Afterwards station 1 must have published no job event and logged no start.
TEST_F(HeadlessJobsTest, UnknownSendersAndUnsafeProgramsAreRefusedWithTheReason) {
    struct Case {
        const char* id;
        const char* program;
        const char* user; // "" sends no user property
        const char* reason;
    };
    const Case cases[] = {
        {"u1", "SHELF", "intruder", "is not the plant user"},
        {"u2", "SHELF", "", "names no sender"},
        {"p1", "../KVN.INI", "plant", "is not a program name"},
        {"p2", "/etc/passwd", "plant", "is not a program name"},
        {"p3", "NOSUCHPROGRAM", "plant", "does not exist"},
    };
    for (const Case& c : cases) {
        // The programs and ids hold no quote or backslash, so simple concatenation gives valid
        // JSON. No field is sent.
        const std::string payload =
            std::string(R"({"id":")") + c.id + R"(","program":")" + c.program + R"("})";
        ASSERT_TRUE(PublishAs(broker_.Port(), Topic(1) + "/jobs/request", payload, c.user));
        const auto reply = Reply(1, c.id);
        ASSERT_TRUE(reply) << c.id << "\n" << stations_[0]->Output();
        EXPECT_EQ((*reply)["result"], "refused") << c.id;
        EXPECT_NE((*reply)["reason"].toString().toStdString().find(c.reason), std::string::npos)
            << c.id << ": " << (*reply)["reason"].toString().toStdString();
    }
    // Allows a start that should not happen time to reach the broker before the count.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Count(Topic(1) + "/jobs", [](const QJsonObject&) { return true; }), 0);
    EXPECT_EQ(stations_[0]->Output().find("job: started"), std::string::npos);
}

} // namespace
} // namespace kvn::test
