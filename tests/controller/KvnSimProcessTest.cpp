// kvn-sim as a separate program: its ready line, its clock speed and its command log.
#include "LinkTestSupport.h"

#include "controller/ControllerLink.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kvn {
namespace {

namespace fs = std::filesystem;

TEST(KvnSimProcess, ServesTheStationAndLogsWhatItReceives) {
    test::EnsureApp();
    // kvn-sim is looked up in the build tree, relative to this test binary's directory.
    fs::path exe = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / ".." /
                   "apps" / "kvn-sim" / "kvn-sim";
    if (!fs::exists(exe)) GTEST_SKIP() << "kvn-sim not built";
    test::ScratchHome home;
    fs::path log = fs::path(home.Dir()) / "sim.log";

    QProcess sim;
    // Listens on a port the system picks, runs the clock 50 times faster than real time, and
    // writes every received line to the log file.
    sim.start(QString::fromStdString(exe.string()),
              {"--listen", "127.0.0.1:0", "--speed", "50", "--home-delay", "1", "--log",
               QString::fromStdString(log.string())});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    std::string ready = sim.readLine().toStdString();
    ASSERT_EQ(ready.rfind("kvn-sim: listening on 127.0.0.1:", 0), 0u) << ready;
    // The port is the number after the last colon of the ready line.
    int port = std::stoi(ready.substr(ready.rfind(':') + 1));

    LinkSettings s;
    s.kind = LinkKind::Ethernet;
    s.port = port;
    s.timeoutMs = 1000;
    ControllerLink link(s);
    link.Connect();
    ASSERT_TRUE(link.IsConnected());
    EXPECT_EQ(link.GetResponse("&1B900R"), "\x06");
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // 5 s on the sim's clock
    EXPECT_EQ(link.GetResponse("#1?").substr(6), "000401") << "homed at 50 times real time";
    EXPECT_EQ(link.SendControlChar(1), "\x06");

    sim.kill();
    // The log is read only after the process has finished; each received line appears once, with
    // control character 1 written as ^A.
    sim.waitForFinished(5000);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "m999\n&1B900R\n#1?\n^A\n") << "the probe of the connect first";
}

} // namespace
} // namespace kvn
