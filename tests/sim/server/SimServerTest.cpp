// kvn-sim's server against clients that misbehave: a plain socket on the test's side, so that
// any bytes at all can be sent, and the server on a thread of its own on a free port.
#include "controller/SimServer.h"
#include "controller/EthernetPacket.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kvn {
namespace {

using namespace std::chrono_literals;

void EnsureApp() {
    static int argc = 1;
    static char name[] = "kvn_simserver_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

std::string Header(std::uint8_t type, std::uint8_t request, std::uint16_t length,
                   std::uint8_t value0 = 0) {
    std::string h(ethernet::kHeaderSize, '\0');
    h[0] = static_cast<char>(type);
    h[1] = static_cast<char>(request);
    h[2] = static_cast<char>(value0);
    h[6] = static_cast<char>(length >> 8);
    h[7] = static_cast<char>(length & 0xFF);
    return h;
}

std::string Command(const std::string& line) {
    return Header(ethernet::kHostSends, ethernet::kGetResponse,
                  static_cast<std::uint16_t>(line.size())) +
           line;
}

class Client {
  public:
    explicit Client(quint16 port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Client() { Close(); }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool Connected() const { return connected_; }

    // Sends everything, or as much as the peer takes before it closes.
    bool Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until want bytes came, the peer closed, or the time ran out.
    std::string Read(size_t want, std::chrono::milliseconds limit = 5s) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (got.size() < want) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, want - got.size()), 0);
            if (n <= 0) {
                closedByPeer_ = true;
                break;
            }
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // Reads one reply: up to the acknowledge, or the carriage return after a bell.
    std::string Reply(std::chrono::milliseconds limit = 5s) {
        std::string got;
        while (true) {
            std::string c = Read(1, limit);
            if (c.empty()) return got;
            got += c;
            if (c[0] == '\x06' || (c[0] == '\r' && got.find('\a') != std::string::npos)) return got;
        }
    }
    // True when the server closed the connection within the time given.
    bool ClosedByServer(std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!closedByPeer_ && std::chrono::steady_clock::now() < end)
            Read(1 << 20, 100ms);
        return closedByPeer_;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closedByPeer_ = false;
};

class SimServerTest : public ::testing::Test {
  protected:
    void SetUp() override { Start({}); }
    void Start(std::function<void(const std::string&)> log) {
        EnsureApp();
        SimServerOptions options;
        options.port = 0;
        options.speed = 0;
        options.log = std::move(log);
        server.reset();
        server = std::make_unique<SimServerThread>(options);
        ASSERT_TRUE(server->Start());
    }
    // A fresh client gets its answer at once.
    void ExpectServed() {
        Client c(server->Port());
        ASSERT_TRUE(c.Connected());
        ASSERT_TRUE(c.Send(Command("I10=7 I10")));
        EXPECT_EQ(c.Reply(3s), "7\r\x06");
    }
    std::unique_ptr<SimServerThread> server;
};

TEST_F(SimServerTest, ReadReadyIsAHeaderAloneAndKeepsTheStreamInStep) {
    Client c(server->Port());
    ASSERT_TRUE(c.Connected());
    // wLength 2 is the size of the answer; no data follows it.
    ASSERT_TRUE(c.Send(Header(ethernet::kHostAsks, ethernet::kReadReady, 2)));
    EXPECT_EQ(c.Read(2), std::string("\0\0", 2));
    ASSERT_TRUE(c.Send(Command("P5=12 P5")));
    EXPECT_EQ(c.Reply(), "12\r\x06");

    // A reply longer than one packet: read ready reports the rest until get buffer took it.
    std::string line;
    while (line.size() + 3 <= ethernet::kMaxData)
        line += "P5 ";
    line.pop_back();
    ASSERT_TRUE(c.Send(Command(line)));
    EXPECT_EQ(c.Read(ethernet::kMaxReplyChunk).size(), ethernet::kMaxReplyChunk);
    ASSERT_TRUE(c.Send(Header(ethernet::kHostAsks, ethernet::kReadReady, 2)));
    EXPECT_EQ(c.Read(2), std::string("\x01\0", 2));
    ASSERT_TRUE(c.Send(Header(ethernet::kHostAsks, ethernet::kGetBuffer, 1400)));
    const std::string rest = c.Reply();
    EXPECT_EQ(rest.size(), (line.size() + 1) / 3 * 3 + 1 - ethernet::kMaxReplyChunk);
    ASSERT_TRUE(c.Send(Header(ethernet::kHostAsks, ethernet::kReadReady, 2)));
    EXPECT_EQ(c.Read(2), std::string("\0\0", 2));
}

TEST_F(SimServerTest, RequestsWithTheWrongRequestTypeAreRefused) {
    Client c(server->Port());
    ASSERT_TRUE(c.Connected());
    const struct {
        std::uint8_t type, request;
    } wrong[] = {{ethernet::kHostAsks, ethernet::kGetResponse},
                 {ethernet::kHostAsks, ethernet::kFlush},
                 {ethernet::kHostSends, ethernet::kControlResponse},
                 {ethernet::kHostSends, ethernet::kReadReady},
                 {ethernet::kHostSends, ethernet::kGetBuffer},
                 {ethernet::kHostSends, 0x42}};
    for (const auto& w : wrong) {
        ASSERT_TRUE(c.Send(Header(w.type, w.request, 0, 1)));
        EXPECT_EQ(c.Reply(), "\aERR003\r") << int(w.type) << "/" << int(w.request);
    }
    ASSERT_TRUE(c.Send(Command("P7=3 P7")));
    EXPECT_EQ(c.Reply(), "3\r\x06");
}

TEST_F(SimServerTest, PacketsThatCannotBeFramedEndTheClientNotTheServer) {
    for (const std::string& bad :
         {Header(0x12, ethernet::kGetResponse, 4) + "P1 P",
          Header(ethernet::kHostSends, ethernet::kGetResponse, ethernet::kMaxData + 1)}) {
        Client c(server->Port());
        ASSERT_TRUE(c.Connected());
        c.Send(bad);
        EXPECT_TRUE(c.ClosedByServer());
        ExpectServed();
    }
}

TEST_F(SimServerTest, AFloodingClientIsDroppedAndTheNextIsServed) {
    Client flood(server->Port());
    ASSERT_TRUE(flood.Connected());
    std::string burst;
    while (burst.size() < 4 * SimServer::kMaxBacklog)
        burst += Command("P1=P1+1");
    flood.Send(burst); // never reads an answer
    EXPECT_TRUE(flood.ClosedByServer());
    ExpectServed();
}

TEST_F(SimServerTest, ANewClientIsServedAtOnceAndTheOldBacklogIsDropped) {
    // Each command takes a millisecond: the old client's backlog would keep the server busy
    // for seconds.
    Start([](const std::string&) { std::this_thread::sleep_for(1ms); });
    constexpr int kSent = 4000; // within the backlog bound
    Client old(server->Port());
    ASSERT_TRUE(old.Connected());
    std::string backlog;
    for (int i = 0; i < kSent; ++i)
        backlog += Command("P2=P2+1");
    ASSERT_LT(backlog.size(), SimServer::kMaxBacklog);
    ASSERT_TRUE(old.Send(backlog));
    old.Read(1); // the server is at work on it

    ExpectServed(); // replaces the old client
    Client c(server->Port());
    ASSERT_TRUE(c.Send(Command("P2")));
    const std::string reply = c.Reply();
    ASSERT_FALSE(reply.empty());
    EXPECT_LT(std::stoi(reply), kSent) << "what the old client left unanswered was still run";
}

} // namespace
} // namespace kvn
