// The serial link against the virtual controller on the far side of a pseudo-terminal pair.
#include "LinkTestSupport.h"

#include "controller/ControllerLink.h"
#include "sim/VirtualController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kvn {
namespace {

// A single ACK byte, which the tests expect back from a command that has nothing to report, such
// as an assignment.
const std::string kAck(1, '\x06');

// Answers like a controller on a serial line: a line ended by a carriage return, or a single
// control character. Can be told to stay silent or to answer late.
class PtyController {
  public:
    // On failure to open the pair, the constructor returns with Device() empty, which the tests
    // catch before connecting. Raw mode passes carriage returns and control bytes through
    // unchanged, and the reader thread starts only once every field is set.
    PtyController() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        device_ = ttyname(slave_);
        thread_ = std::thread([this] { Run(); });
    }
    // stop_ is set before the join; the reader rechecks it after each poll of at most 20 ms, so
    // the join ends quickly and the descriptors are closed only after the thread has stopped.
    ~PtyController() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    const std::string& Device() const { return device_; }
    std::atomic<int> delayMs{0};
    std::atomic<bool> silent{false};

  private:
    // The delay runs on the reader thread, so no further input is read until the late reply has
    // been written.
    void Reply(const std::string& raw) {
        if (silent) return;
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        if (write(master_, raw.data(), raw.size()) < 0) return;
    }
    // Bytes build up in line until a carriage return. A byte from 1 to 26 that arrives with no
    // line under way is a command on its own, as 16 is in the first test. Byte 13 falls in that
    // range, but it is caught first as the end of a line.
    void Run() {
        std::string line;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            // A poll time-out or error skips the read. A failed read returns a negative count, so
            // the loop body does not run.
            if (poll(&p, 1, 20) <= 0) continue;
            char buf[256];
            ssize_t n = read(master_, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                char c = buf[i];
                if (c == '\r') {
                    Reply(engine_.Command(line));
                    line.clear();
                } else if (c >= 1 && c <= 26 && line.empty()) {
                    Reply(engine_.ControlChar(c));
                } else {
                    line += c;
                }
            }
        }
    }

    int master_ = -1, slave_ = -1;
    std::string device_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    sim::VirtualController engine_;
};

TEST(SerialLink, TalksThroughAPseudoTerminal) {
    test::EnsureApp();
    PtyController controller;
    ASSERT_FALSE(controller.Device().empty());
    LinkSettings s;
    s.kind = LinkKind::Serial;
    s.device = controller.Device();
    s.timeoutMs = 200;
    ControllerLink link(s);
    link.Connect();
    ASSERT_TRUE(link.IsConnected());
    EXPECT_EQ(link.GetResponse("m999"), "0");
    EXPECT_EQ(link.GetResponse("P1=5 P2=P1*2"), kAck);
    EXPECT_EQ(link.GetResponse("P1 P2"), "5\r10");
    EXPECT_EQ(link.GetResponse("??").size(), 12u);
    EXPECT_EQ(link.SendControlChar(16), "0 0 0 0 0 0 0 0");
    EXPECT_EQ(link.GetResponse("nonsense"), "\aERR003");
    EXPECT_EQ(link.Errors().PmacErrNum, 3);

    // A silent controller costs one time-out; a late reply does not answer the next command.
    controller.silent = true;
    // A silent controller should cost one 200 ms time-out, well below the 900 ms bound, and should
    // leave the link disconnected.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(link.GetResponse("P1"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
    EXPECT_EQ(link.Errors().PmacError, "Timeout 3");
    EXPECT_FALSE(link.IsConnected());
    controller.silent = false;
    link.Connect();
    ASSERT_TRUE(link.IsConnected());
    // The 300 ms delay exceeds the 200 ms time-out, and the 400 ms sleep lets the stale reply
    // arrive before the next command is sent.
    controller.delayMs = 300;
    EXPECT_EQ(link.GetResponse("P1"), "");
    controller.delayMs = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    link.Connect();
    EXPECT_EQ(link.GetResponse("P2"), "10") << "the late reply does not answer this command";
    EXPECT_TRUE(link.IsConnected());
}

// An unplugged adapter: the port is closed, so that a later connect opens it afresh.
TEST(SerialLink, AVanishedDeviceClosesTheLink) {
    test::EnsureApp();
    auto controller = std::make_unique<PtyController>();
    LinkSettings s;
    s.kind = LinkKind::Serial;
    s.device = controller->Device();
    s.timeoutMs = 200;
    ControllerLink link(s);
    link.Connect();
    ASSERT_TRUE(link.IsConnected());
    // Destroying the controller closes both ends of the pseudo-terminal under the open link.
    controller.reset();
    link.GetResponse("P1");
    EXPECT_FALSE(link.IsConnected());
    EXPECT_NE(link.Errors().PmacErrNum, 0);
}

TEST(SerialLink, MissingDeviceLeavesTheLinkDisconnected) {
    test::EnsureApp();
    LinkSettings s;
    s.kind = LinkKind::Serial;
    s.device = "/dev/kvn-no-such-port";
    ControllerLink link(s);
    link.Connect();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.GetResponse("P1"), "");
}

} // namespace
} // namespace kvn
