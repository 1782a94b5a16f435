/*
 * Runs ControllerLink over Ethernet against a SimServer on its own thread, bound to port 0 so the
 * system picks a free port, which the link then reads back. The server's log callback runs on the
 * server thread, so each line goes into a vector guarded by a mutex that the test also locks
 * before reading. The server's engine and fault plan are reached only through server->Call. The
 * cases cover commands, control characters, replies longer than one packet, raw packets carrying a
 * control character in either byte or as data, and peers that stall, garble, drop, refuse or
 * vanish, all of which must fail within a bounded time.
 */
#include "LinkTestSupport.h"

#include "controller/ControllerLink.h"
#include "controller/EthernetPacket.h"
#include "controller/SimServer.h"
#include "sim/FaultPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace kvn {
namespace {

const std::string kAck(1, '\x06');

class EthernetLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureApp();
        SimServerOptions options;
        options.port = 0;
        options.speed = 0;
        // Homing completes after 2000 ms on the server clock; the test advances it by 2100.
        options.homeDelayMs = 2000;
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        };
        server = std::make_unique<SimServerThread>(options);
        ASSERT_TRUE(server->Start());
        LinkSettings s;
        s.kind = LinkKind::Ethernet;
        s.port = server->Port();
        s.timeoutMs = 250;
        link.Configure(s);
        link.Connect();
        ASSERT_TRUE(link.IsConnected());
    }
    // Parses the plan on the test thread and applies it on the server thread through Call.
    void Faults(const char* faults) {
        auto f = *sim::ParseFaultPlan(faults);
        server->Call([&](SimServer& s) { s.SetFaults(f); });
    }
    double Timed(const std::function<void()>& call) {
        auto t0 = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    }

    std::unique_ptr<SimServerThread> server;
    ControllerLink link;
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(EthernetLinkTest, CommandsControlCharactersAndLongReplies) {
    EXPECT_EQ(link.Description(), "ethernet 127.0.0.1:" + std::to_string(server->Port()));
    EXPECT_EQ(link.GetResponse("M999"), "0");
    EXPECT_EQ(link.GetResponse("P1=12345"), kAck);
    EXPECT_EQ(link.GetResponse("#2?").size(), 12u);
    EXPECT_EQ(link.GetResponse("RHL:$0770,3").size(), 38u);
    EXPECT_EQ(link.SendControlChar(16), "0 0 0 0 0 0 0 0");
    EXPECT_EQ(link.SendControlChar(4), kAck);
    EXPECT_EQ(link.GetResponse("bogus"), "\aERR003");
    EXPECT_EQ(link.Errors().PmacErrNum, 3);

    // 400 queries answer 2400 bytes: more than one reply packet.
    std::string line, expected;
    // 400 queries of 5-digit answers joined by CRs give 400 × 5 + 399 = 2399 characters of text.
    for (int i = 0; i < 400; ++i) {
        line += "P1 ";
        expected += i ? "\r12345" : "12345";
    }
    EXPECT_EQ(link.GetResponse(line), expected);
    EXPECT_EQ(link.GetResponse("P1"), "12345") << "the stream stays in step afterwards";

    // Homing on the server's clock.
    link.GetResponse("&1B900R");
    server->Call([](SimServer& s) { s.Engine().Advance(2100); });
    // After homing, the last six digits of the motor status read 000401.
    EXPECT_EQ(link.GetResponse("#1?").substr(6), "000401");

    std::lock_guard<std::mutex> lock(logMutex);
    ASSERT_GE(log.size(), 7u);
    // The log holds every command in arrival order: the probe, M999, P1=12345, #2?, the RHL read,
    // then the two control characters in caret form.
    EXPECT_EQ(log[0], "m999") << "the connect's probe";
    EXPECT_EQ(log[1], "M999");
    EXPECT_EQ(log[5], "^P");
    EXPECT_EQ(log[6], "^D");
}

TEST_F(EthernetLinkTest, ControlCharacterInEitherByteOrAsData) {
    // A raw client: wValue's high byte, and the character sent as get-response data.
    QTcpSocket socket;
    server->Call([](SimServer& s) { s.Engine().SetVar('P', 1, 0); });
    link.Configure(link.Settings()); // our client makes room for this one
    socket.connectToHost("127.0.0.1", server->Port());
    ASSERT_TRUE(socket.waitForConnected(1000));
    auto exchange = [&](const ethernet::Packet& p) {
        std::string bytes = ethernet::Encode(p);
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        std::string got;
        // Reads until the reply ends with ACK, or until a second passes with no data.
        while (got.empty() || got.back() != '\x06') {
            if (!socket.waitForReadyRead(1000)) break;
            got += socket.readAll().toStdString();
        }
        return got;
    };
    ethernet::Packet p = ethernet::ControlPacket(7);
    // Swapping the two value bytes moves the character into the other byte; the server still
    // answers with the global status.
    std::swap(p.value0, p.value1);
    EXPECT_EQ(exchange(p), "002000000000\r\x06");
    ethernet::Packet data;
    data.requestType = ethernet::kHostSends;
    data.request = ethernet::kGetResponse;
    data.data = "\x03";
    // 12 digits plus CR and ACK make 14 bytes.
    EXPECT_EQ(exchange(data).size(), 14u);
}

TEST_F(EthernetLinkTest, SlowGarbledDroppedAndRefusingPeersNeverHang) {
    Faults("delay=2000");
    double ms = Timed([&] { EXPECT_EQ(link.GetResponse("P1"), ""); });
    // The 2000 ms delay is cut off by the 250 ms time-out; 1200 ms leaves room for scheduling.
    EXPECT_LT(ms, 1200);
    EXPECT_EQ(link.Errors().PmacError, "Timeout 3");
    EXPECT_FALSE(link.IsConnected()) << "a late reply would answer the next command";

    // Calls on a lost link fail at once, without an event.
    link.Errors() = {};
    EXPECT_EQ(link.GetResponse("P1"), "");
    EXPECT_EQ(link.LastCall().failure, LinkFailure::NotConnected);
    EXPECT_FALSE(link.LastCall().requestSent);
    EXPECT_EQ(link.Errors().PmacErrNum, 0);

    // A controller that garbles never answers the connect's probe: never connected, and a
    // connect costs at most the short wait.
    Faults("garbage");
    ms = Timed([&] { link.Connect(); });
    EXPECT_FALSE(link.IsConnected());
    EXPECT_LT(ms, 1200);
    link.TryConnect(); // a step from a timer: it never waits for the probe's answer
    EXPECT_FALSE(link.IsConnected());

    Faults("delay=10");
    link.Connect();
    EXPECT_EQ(link.GetResponse("P7=7 P7"), "7");

    Faults("drop=2");                // the connect's probe is the first command
    link.Configure(link.Settings()); // a new connection counts afresh
    link.Connect();
    link.Errors() = {};
    EXPECT_EQ(link.GetResponse("P7"), "7");
    ms = Timed([&] { EXPECT_EQ(link.GetResponse("P7"), ""); });
    EXPECT_LT(ms, 1200);
    EXPECT_EQ(link.Errors().PmacErrNum, kErrConnectionLost);
    EXPECT_FALSE(link.IsConnected());

    Faults("refuse");
    link.Connect();
    EXPECT_FALSE(link.IsConnected());

    Faults("");
    link.Connect();
    EXPECT_TRUE(link.IsConnected());
    // Destroying the server closes its socket, so the next call fails quickly and a fresh Connect
    // finds nothing listening.
    server.reset(); // the controller goes away
    link.Errors() = {};
    ms = Timed([&] { link.GetResponse("P7"); });
    EXPECT_LT(ms, 1200);
    EXPECT_FALSE(link.IsConnected());
    link.Connect();
    EXPECT_FALSE(link.IsConnected());
}

} // namespace
} // namespace kvn
