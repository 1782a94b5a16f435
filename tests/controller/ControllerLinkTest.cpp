/*
 * Checks how raw controller replies are cut into delivered text and error numbers, and how
 * ControllerLink behaves on the in-process virtual controller: plain replies and the error event,
 * streaming through the rotary buffer, fault plans that turn calls into bounded time-outs and a
 * lost link, start-up settings and the off-line prompt, include expansion during downloads, and
 * deleting PTALK1.CFG. Each VirtualLinkTest case gets a freshly configured, connected link whose
 * engine pointer lets the test advance the simulated clock by hand. Connection state carries from
 * one call to the next, so after a failure a test calls Connect before the next command can reach
 * the controller.
 */
#include "LinkTestSupport.h"

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ReplyFraming.h"
#include "controller/ScriptedPrompts.h"
#include "sim/FaultPlan.h"
#include "sim/VirtualController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace kvn {
namespace {

namespace fs = std::filesystem;
// A single ASCII ACK byte: a command that returns no value replies with it alone, and on the wire
// it also ends a value reply.
const std::string kAck(1, '\x06');

TEST(ReplyFraming, DeliversTheTextTheStationReads) {
    struct Case {
        std::string raw, text;
        int error;
    };
    // Each row is a raw reply and what the caller gets from it. The trailing CR and ACK are
    // stripped. A lone ACK is kept as the text. A bell-prefixed ERR reply keeps its bell and
    // yields its digits as the error number, so "\aERR020\r" gives 20. Bytes that arrived before a
    // time-out, with no terminator, pass through unchanged.
    const Case cases[] = {
        {"0\r\x06", "0", 0},
        {"\x06", kAck, 0},
        {"1\r2\r\x06", "1\r2", 0},
        {"00000000000A000000000400\r\x06", "00000000000A000000000400", 0},
        {"\aERR003\r", "\aERR003", 3},
        {"5\r\aERR020\r", "5\r\aERR020", 20},
        {"12", "12", 0}, // what arrived before a time-out
    };
    for (const Case& c : cases) {
        DeliveredReply r = DeliverReply(c.raw);
        EXPECT_EQ(r.text, c.text) << c.raw;
        EXPECT_EQ(r.errorNumber, c.error) << c.raw;
    }
    // ReplyEnd gives the index just past the terminator, or npos while the reply is incomplete. In
    // "12\r\x06junk" the ACK sits at index 3, so the result is 4. "\aERR001\r" ends with its CR at
    // index 7, so the result is 8. Anything after that belongs to no reply.
    EXPECT_EQ(ReplyEnd("12\r"), std::string::npos);
    EXPECT_EQ(ReplyEnd("12\r\x06junk"), 4u);
    EXPECT_EQ(ReplyEnd("\aERR0"), std::string::npos);
    EXPECT_EQ(ReplyEnd("\aERR001\rxx"), 8u);
}

class VirtualLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LinkSettings s;
        // A short time-out keeps the fault cases quick; a 1000 ms delay must still fail well under
        // 800 ms.
        s.timeoutMs = 150;
        s.simSpeed = 0; // the test steps the clock
        link.Configure(s);
        link.Connect();
        ASSERT_TRUE(link.IsConnected());
        // The engine pointer is non-null only on a virtual link; tests use it to step the clock
        // and read tables.
        engine = link.VirtualEngine();
        ASSERT_NE(engine, nullptr);
    }
    ControllerLink link;
    sim::VirtualController* engine = nullptr;
};

TEST_F(VirtualLinkTest, RepliesAndErrorEvent) {
    EXPECT_EQ(link.GetResponse("m999"), "0");
    EXPECT_EQ(link.GetResponse("P1=0 P2=0 P4=0"), kAck);
    EXPECT_EQ(link.GetResponse("#1?").size(), 12u);
    // Until "m999=171" is written, the global word carries the bit that the dialect reads as
    // InitialisationNeeded; writing it clears the word to all zeros.
    EXPECT_EQ(link.GetResponse("???"), "002000000000");
    EXPECT_EQ(link.GetResponse("m999=171"), kAck);
    EXPECT_EQ(link.GetResponse("???"), "000000000000");
    // Only lengths are checked. Two words give 25 characters and three give 38, which is 12
    // characters per word with a CR between words.
    EXPECT_EQ(link.GetResponse("RHL:$0770,2").size(), 25u);
    EXPECT_EQ(link.GetResponse("RHL:$0770,3").size(), 38u);
    // Control character 16 answers a space-separated list; the Ethernet test sees eight zeros, 15
    // characters, so only a minimum is asserted here.
    EXPECT_GE(link.SendControlChar(16).size(), 15u);
    EXPECT_EQ(link.SendControlChar(1), kAck);
    EXPECT_EQ(link.Errors().PmacErrNum, 0);

    int heard = 0;
    // The listener gets the number and the error text without its bell, while Errors() stores the
    // text followed by the number.
    link.SetErrorListener([&](int n, const std::string& text) {
        heard = n;
        EXPECT_EQ(text, "ERR003");
    });
    // An unknown command returns the error reply itself, and also fills Errors() and fires the
    // listener before GetResponse returns.
    EXPECT_EQ(link.GetResponse("frobnicate"), "\aERR003");
    EXPECT_EQ(link.Errors().PmacErrNum, 3);
    EXPECT_EQ(link.Errors().PmacError, "ERR003 3");
    EXPECT_EQ(heard, 3);
}

TEST_F(VirtualLinkTest, StreamsAProgramThroughTheRotaryBuffer) {
    // Set-up before streaming; every command must be acknowledged. Three lines go into the rotary
    // buffer between the first "close open rot" and "close".
    for (const char* c : {"close A", "P1=0 P2=0 P4=0", "P3=1 P4=1", "delete gather", "delete trace",
                          "define rot 1000", "b0r", "close open rot", "P3=0 P13= 1", "P80= 3",
                          "I122= 5", "close", "close open rot"})
        ASSERT_EQ(link.GetResponse(c), kAck) << c;
    // "pr" reads 3 here, then 0 once 30000 clock steps have run the buffer; by then the buffered
    // lines have run, so P13 and I122 read 1 and 5.
    EXPECT_EQ(link.GetResponse("pr"), "3");
    for (const char* c :
         {"P1= 1 M1", "G81U-10.0X10.0Y10.0Z-20.0", "P80= 3", "M2", "Dwell 20", "close"})
        ASSERT_EQ(link.GetResponse(c), kAck) << c;
    // M953 stays 0 until the streamed program reaches its end, then reads 1 until it is written
    // back to 0.
    EXPECT_EQ(link.GetResponse("M953"), "0");
    engine->Advance(30000);
    EXPECT_EQ(link.GetResponse("pr"), "0");
    EXPECT_EQ(link.GetResponse("M953"), "1");
    EXPECT_EQ(link.GetResponse("M953=0"), kAck);
    // Two queries on one line give two values joined by a CR.
    EXPECT_EQ(link.GetResponse("P13 I122"), "1\r5");
}

TEST_F(VirtualLinkTest, FaultsNeverHoldACallBeyondItsTimeout) {
    using Clock = std::chrono::steady_clock;
    // Measures wall-clock milliseconds, to prove a stalled controller cannot hold a call past its
    // time-out.
    auto timed = [&](auto&& call) {
        auto t0 = Clock::now();
        call();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };

    link.SetVirtualFaults(*sim::ParseFaultPlan("delay=1000"));
    double ms = timed([&] { EXPECT_EQ(link.GetResponse("P1"), ""); });
    EXPECT_LT(ms, 800);
    EXPECT_EQ(link.Errors().PmacError, "Timeout 3");
    EXPECT_FALSE(link.IsConnected()) << "after a time-out the link counts as lost";
    EXPECT_TRUE(link.LastCall().requestSent) << "the command went out";
    // This call is made while disconnected, so LastCall shows it failing without sending anything.
    link.GetResponse("P1");
    EXPECT_EQ(link.LastCall().failure, LinkFailure::NotConnected) << "further calls fail at once";
    EXPECT_FALSE(link.LastCall().requestSent);

    // Under this plan the probe that Connect sends gets no valid reply, so the link never counts
    // as connected.
    link.SetVirtualFaults(*sim::ParseFaultPlan("garbage"));
    link.Connect();
    EXPECT_FALSE(link.IsConnected()) << "a garbling controller never answers the probe";

    // A 20 ms delay fits inside the 150 ms time-out, so Connect succeeds and a combined
    // assign-and-read returns the new value.
    link.SetVirtualFaults(*sim::ParseFaultPlan("delay=20"));
    link.Connect();
    ASSERT_TRUE(link.IsConnected());
    EXPECT_EQ(link.GetResponse("P1=7 P1"), "7");

    link.SetVirtualFaults(*sim::ParseFaultPlan("drop=1"));
    // Errors() is cleared first so the connection-lost number can only come from the dropped
    // reply.
    link.Errors() = {};
    EXPECT_EQ(link.GetResponse("P1"), "");
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.Errors().PmacErrNum, kErrConnectionLost);
    link.Errors() = {};
    EXPECT_EQ(link.GetResponse("P1"), "") << "no reply and no event while disconnected";
    EXPECT_EQ(link.Errors().PmacErrNum, 0);
    // The virtual controller keeps P1 across reconnects, so the value set earlier still reads 7.
    link.Connect();
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(link.GetResponse("P1"), "7");
    // A control character that gets no reply also drops the link, just as a command does.
    EXPECT_EQ(link.SendControlChar(16), "");
    EXPECT_FALSE(link.IsConnected());

    link.SetVirtualFaults(*sim::ParseFaultPlan("refuse"));
    link.Connect();
    EXPECT_FALSE(link.IsConnected());
    // An empty fault plan restores normal answers, so a plain Connect succeeds again.
    link.SetVirtualFaults({});
    link.Connect();
    EXPECT_TRUE(link.IsConnected());
}

// Polls and streaming ask with the short wait, set-up commands and downloads with the
// configured time-out: a controller that answers after 1.1 s of a 1.5 s time-out answers only
// the latter, and only the latter shows that the station waits.
TEST(ControllerLinkWaits, AShortCallGivesUpAfterASecondALongOneWaitsTheTimeOut) {
    LinkSettings s;
    s.timeoutMs = 1500;
    s.simSpeed = 0;
    ControllerLink link;
    link.Configure(s);
    link.Connect();
    ASSERT_TRUE(link.IsConnected());
    std::vector<bool> shown;
    // The hook gets true when a long wait begins and false when it ends; a Short call never
    // invokes it.
    link.SetWaitHook([&](bool on) { shown.push_back(on); });

    // 1100 ms lies between the short wait and the 1500 ms time-out, which is what separates the
    // two kinds of call.
    link.SetVirtualFaults(*sim::ParseFaultPlan("delay=1100"));
    EXPECT_EQ(link.GetResponse("P1=7 P1", CallWait::Short), "");
    EXPECT_EQ(link.LastCall().failure, LinkFailure::Timeout);
    EXPECT_TRUE(shown.empty());

    // The failed short call dropped the link, so the faults are cleared to reconnect and then set
    // again for the long call.
    link.SetVirtualFaults({});
    link.Connect();
    link.SetVirtualFaults(*sim::ParseFaultPlan("delay=1100"));
    // The default wait is the long one, so the delayed reply arrives and the hook reports exactly
    // one wait.
    EXPECT_EQ(link.GetResponse("P1=7 P1"), "7");
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST(ControllerLinkStartUp, AsksToWorkOffLineWhenNoControllerAnswers) {
    test::EnsureApp();
    test::ScratchHome home;
    WriteIni("Communications", "Link", "ethernet");
    WriteIni("Communications", "Port", "1"); // nothing listens there
    WriteIni("Communications", "Timeout", "300");
    // Either answer leaves the link disconnected; Yes sets LinkMode to 3 and No sets it to 2. In
    // both cases the time-out is the one read from the INI.
    for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
        ControllerLink link;
        ScriptedPrompts prompts({answer});
        link.StartUp(prompts);
        EXPECT_FALSE(link.IsConnected());
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Asked()[0].kind, ScriptedPrompts::Kind::YesNo);
        EXPECT_EQ(prompts.Asked()[0].text, "No Connection. Work Off Line?");
        EXPECT_EQ(prompts.Asked()[0].title, "Controller Connection");
        EXPECT_EQ(link.LinkMode, answer == PromptAnswer::Yes ? 3 : 2);
        EXPECT_EQ(link.Settings().timeoutMs, 300);
        EXPECT_EQ(link.GetResponse("M999"), "") << "an off-line link answers nothing";
    }
}

TEST(ControllerLinkStartUp, FreshInstallationUsesTheVirtualController) {
    // A scratch home without settings makes StartUp pick the virtual controller with the default
    // settings and ask nothing.
    test::ScratchHome home;
    ControllerLink link;
    ScriptedPrompts prompts;
    link.StartUp(prompts);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(link.LinkMode, 2);
    EXPECT_TRUE(link.IsVirtual());
    EXPECT_EQ(link.Description(), "virtual controller");
    const LinkSettings& s = link.Settings();
    EXPECT_EQ(s.commPort, 1);
    EXPECT_EQ(s.baudRate, 38400);
    EXPECT_EQ(s.timeoutMs, 20000);
    EXPECT_EQ(s.port, 1025);

    // A zero comm port or time-out read back from the INI is replaced by the default, 1 and 20000.
    WriteIni("Communications", "Link", "Serial");
    WriteIni("Communications", "Comm", "0");
    WriteIni("Communications", "Timeout", "0");
    LinkSettings read = ReadLinkSettings();
    EXPECT_EQ(read.kind, LinkKind::Serial);
    EXPECT_EQ(read.commPort, 1);
    EXPECT_EQ(read.timeoutMs, 20000);
}

class DownloadTest : public VirtualLinkTest {
  protected:
    // Files are written in binary mode, so the CRLF line endings reach the downloader exactly as
    // written.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    test::ScratchHome home;
    fs::path dir = fs::path(home.Dir());
};

TEST_F(DownloadTest, ExpandsNestedIncludesInPlace) {
    fs::create_directories(dir / "sub");
    // The top file includes one absolute path and one relative path with a backslash. Inside
    // sub/b, "c" resolves next to b. Each file adds 1 to the previous P variable, so P5 reads 5
    // only if c's P4 line runs between b's P3 and P5 lines. The comment line in "a" is not
    // reported as an error.
    Write("Tmp", "#include \"" + (dir / "a").string() + "\"\r\n#include \"sub\\b\"\r\n");
    Write("a", "P1=1\r\n; a comment\r\nP2=P1+1\r\n");
    Write("sub/b", "P3=P2+1\r\n#include \"c\"\r\nP5=P4+1\r\n");
    Write("sub/c", "#2 DEFINE COMP 2,100\r\n 1.6\r\n-.8\r\nP4=P3+1\r\n");
    EXPECT_TRUE(link.DownloadFile((dir / "Tmp").string()));
    EXPECT_EQ(link.GetResponse("P5"), "5") << "lines run in file order, includes in place";
    // The DEFINE COMP line is followed by two data lines, so the table holds 2 entries.
    EXPECT_EQ(engine->CompTable(2).size(), 2u);
    EXPECT_EQ(link.Errors().PmacErrNum, 0);
}

TEST_F(DownloadTest, IncludeCycleAndMissingFileRaiseTheErrorEvent) {
    // x includes y, which includes x again. The repeated x is refused as a cycle, so each file
    // runs once and P1, P2 and P3 all read 1. The download still returns false with
    // kErrIncludeCycle, and y's remaining line is sent anyway.
    Write("x", "P1=P1+1\r\n#include \"y\"\r\n");
    Write("y", "P2=P2+1\r\n#include \"x\"\r\nP3=1\r\n");
    EXPECT_FALSE(link.DownloadFile((dir / "x").string()));
    EXPECT_EQ(link.Errors().PmacErrNum, kErrIncludeCycle);
    EXPECT_EQ(link.GetResponse("P1 P2 P3"), "1\r1\r1") << "each file once, the rest still sent";

    link.Errors() = {};
    // A missing include reports kErrFileNotFound, but the line after it still reaches the
    // controller.
    Write("z", "#include \"missing\"\r\nP9=9\r\n");
    EXPECT_FALSE(link.DownloadFile((dir / "z").string()));
    EXPECT_EQ(link.Errors().PmacErrNum, kErrFileNotFound);
    EXPECT_EQ(link.GetResponse("P9"), "9");
}

// Only a quoted path after "#include" names a file; any other line goes to the controller.
TEST_F(DownloadTest, OnlyAQuotedPathIsAnInclude) {
    Write("inc", "P7=7\r\n");
    struct Row {
        std::string line;
        bool included;
    };
    // Without quotes, or with a longer keyword, the line is passed to the controller as written
    // instead of being expanded.
    const Row rows[] = {
        {"#include \"inc\"", true}, {"#include inc", false}, {"#includes \"inc\"", false}};
    std::vector<std::string> received;
    // The receiver records each line the virtual controller gets, so the test can compare the
    // exact lines sent.
    link.SetVirtualReceiver([&](const std::string& c) { received.push_back(c); });
    for (const Row& r : rows) {
        received.clear();
        Write("top", r.line + "\r\n");
        link.DownloadFile((dir / "top").string());
        EXPECT_EQ(received,
                  r.included ? std::vector<std::string>{"P7=7"} : std::vector<std::string>{r.line});
    }
}

TEST(KillPtalk1, DeletesTheComponentFileFromTheProgramDirectory) {
    test::ScratchHome home;
    fs::path programs = fs::path(home.Dir()) / "progs";
    fs::create_directories(programs);
    // The program directory comes from Paths/Programs in the INI.
    WriteIni("Paths", "Programs", programs.string());
    std::ofstream(programs / "PTALK1.CFG") << "x";
    std::ofstream(programs / "PANEL.NC") << "x";
    // The first call deletes only PTALK1.CFG and returns true. With the file gone the second call
    // returns false, and an empty path returns false too.
    EXPECT_TRUE(TimerKillPtalk1());
    EXPECT_FALSE(fs::exists(programs / "PTALK1.CFG"));
    EXPECT_TRUE(fs::exists(programs / "PANEL.NC"));
    EXPECT_FALSE(TimerKillPtalk1());
    EXPECT_FALSE(KillPtalk1(""));
}

} // namespace
} // namespace kvn
