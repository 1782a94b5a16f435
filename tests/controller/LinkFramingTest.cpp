// What goes on the wire and what is taken as a reply, against a scripted controller.
#include "LinkTestSupport.h"

#include "controller/ControllerLink.h"
#include "controller/ReplyFraming.h"
#include "support/FakeController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kvn {
namespace {

using test::FakeController;

// TWICE returns two terminated replies for one command; only the first belongs to that exchange.
std::string Answer(const std::string& line) {
    if (line == "m999") return "171\r\x06";
    if (line == "TWICE") return std::string("5\r\x06") + "JUNK\r\x06";
    if (line == "P2") return "7\r\x06";
    return "\x06";
}

class LinkFraming : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureApp();
        ASSERT_GT(controller.Port(), 0);
        LinkSettings s;
        s.kind = LinkKind::Ethernet;
        s.port = controller.Port();
        s.timeoutMs = 500;
        link.Configure(s);
        link.Connect();
        ASSERT_TRUE(link.IsConnected());
    }
    FakeController controller{Answer};
    ControllerLink link;
};

TEST_F(LinkFraming, EveryPacketCarriesItsRequestTypeAndTheOpenStartsWithAFlush) {
    link.GetResponse("P1=1");
    link.SendControlChar(1);
    const auto p = controller.Packets();
    // Four packets in all: the flush and the probe from Connect, the command, then the control
    // character.
    ASSERT_EQ(p.size(), 4u);
    struct Row {
        std::uint8_t type, request, value0;
        std::string data;
    };
    const Row rows[] = {{0x40, 0xB3, 0, ""},     // flush: empties the reply queue
                        {0x40, 0xBF, 0, "m999"}, // the probe
                        {0x40, 0xBF, 0, "P1=1"},
                        {0xC0, 0xC4, 1, ""}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].requestType, rows[i].type) << i;
        EXPECT_EQ(p[i].request, rows[i].request) << i;
        EXPECT_EQ(p[i].value0, rows[i].value0) << i;
        EXPECT_EQ(p[i].data, rows[i].data) << i;
    }
}

TEST_F(LinkFraming, BytesOutsideAnExchangeNeverAnswerACommand) {
    EXPECT_EQ(link.GetResponse("TWICE"), "5") << "what follows the end is no part of it";
    EXPECT_EQ(link.GetResponse("P2"), "7");
    // An unsolicited reply between exchanges must not be taken as the answer to the next P2, and
    // must not drop the link.
    controller.SendUnasked("99\r\x06"); // a late reply arrives between two exchanges
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(link.GetResponse("P2"), "7");
    EXPECT_TRUE(link.IsConnected());
}

TEST(ReplyFramingErrors, OnlyThreeDigitsAfterErrCount) {
    struct Case {
        std::string raw;
        int error;
    };
    // Only the three digits after ERR count: "ERR0034" gives 3 and "ERR1" gives 1, while
    // non-digits give 999.
    const Case cases[] = {
        {"\aERR0034\r", 3}, {"\aERRabc\r", 999}, {"\aERR1\r", 1}, {"\aERR020\r", 20}};
    for (const Case& c : cases)
        EXPECT_EQ(DeliverReply(c.raw).errorNumber, c.error) << c.raw;
}

} // namespace
} // namespace kvn
