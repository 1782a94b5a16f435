// A real station process killed (-9) in the middle of an entry and started again on the same
// home: the entry is in the job history once, as interrupted, and the broker hears it end.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "barcode/PtyReader.h"
#include "history/JobHistory.h"
#include "platform/AtomicFile.h"
#include "support/Mosquitto.h"
#include "support/ScratchDir.h"

namespace kvn::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Polls every 50 ms until the deadline and checks once more after it, so a condition that turns
// true during the last sleep still counts.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return cond();
}

// Runs the station executable on the given home with the offscreen platform. Its output and errors
// are merged so a failure can print them. The destructor kills a process still running, so a
// failed assertion leaves nothing behind.
class StationProcess {
  public:
    explicit StationProcess(const std::string& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QString::fromStdString(KVN_KORVANE_EXE),
                       {"--home", QString::fromStdString(home), "--no-about"});
    }
    ~StationProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool Started() { return process_.waitForStarted(10000); }
    void Kill9() {
        process_.kill(); // SIGKILL: no handler runs, nothing is flushed
        process_.waitForFinished(5000);
    }
    std::string Output() { return process_.readAll().toStdString(); }

  private:
    QProcess process_;
};

// Needs the mosquitto broker, and skips when it is not installed.
TEST(StationCrash, AnEntryKilledMidRunIsRecordedOnceAsInterruptedAfterTheRestart) {
    if (MosquittoBinary().empty()) GTEST_SKIP() << "the mosquitto broker is not installed";
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start());
    MqttSubscriber sub(broker.Port(), "kvn/crash/#");
    ASSERT_TRUE(sub.WaitSubscribed());

    const ScratchDir scratch("kvn_crash");
    const std::string home = scratch.Dir() + "home/";
    // The demo home is copied so the configuration edits and history files stay in scratch.
    fs::copy(KVN_DEMO_HOME, home, fs::copy_options::recursive);
    PtyReader reader;
    {
        // Appending points the station's barcode reader at the pseudo-terminal, and its position
        // sharing at the test broker under "kvn/crash".
        std::ofstream ini(home + "KVN.INI", std::ios::app);
        ini << "\n[Barcode]\nDevice=" << reader.Device() << "\nEnabled=1\n"
            << "[PositionShare]\nBroker=" << broker.Address() << "\nTopic=kvn/crash\n";
    }
    const JobHistory history(home + kJobHistoryFile);

    {
        StationProcess station(home);
        ASSERT_TRUE(station.Started());
        // The reader is open once the station is up: a start label sets the list going.
        ASSERT_TRUE(WaitFor(
            [&] {
                reader.Write("%START%");
                return WaitFor([&] { return FileExists(history.OpenPath()); }, 1500ms);
            },
            60s))
            << "no entry started: " << station.Output();
        // The broker must have heard the start before the kill, so the later "ended" is known to
        // come from the restart.
        ASSERT_TRUE(sub.WaitFor([](const MqttMessage& m) {
            return m.topic == "kvn/crash/jobs" &&
                   m.payload.find("\"started\"") != std::string::npos;
        }));
        std::this_thread::sleep_for(1s); // in the middle of the entry
        station.Kill9();
    }
    // The kill left the open-entry file in place, and the restart has to deal with it.
    ASSERT_TRUE(FileExists(history.OpenPath()));
    // Finished entries are counted before the restart, so the one it adds can be told apart.
    const size_t finishedBefore = history.Read().jobs.size();

    StationProcess again(home);
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(WaitFor([&] { return history.Read().jobs.size() > finishedBefore; }, 30s))
        << again.Output();
    const JobHistoryRead read = history.Read();
    const JobRecord& last = read.jobs.back();
    EXPECT_EQ(last.end, JobEnd::Interrupted);
    EXPECT_EQ(last.detail, "The station ended");
    // Zero skipped records, and the open-entry file removed, show the restart wrote the entry once
    // and cleanly closed it out.
    EXPECT_EQ(read.skipped, 0);
    EXPECT_FALSE(FileExists(history.OpenPath()));
    // The ended message must carry "interrupted" and the entry's program name, and it is waited
    // for up to 20 s.
    auto ended = sub.WaitFor(
        [&](const MqttMessage& m) {
            return m.topic == "kvn/crash/jobs" &&
                   m.payload.find("\"ended\"") != std::string::npos &&
                   m.payload.find("\"interrupted\"") != std::string::npos &&
                   m.payload.find(last.program) != std::string::npos;
        },
        20s);
    EXPECT_TRUE(ended) << "the broker never heard the entry end";
}

} // namespace
} // namespace kvn::test
