// A run through a link that fails: every compiled line reaches the controller exactly once
// and in order, or the run stops with an alarm naming the entry and the line.
#include "StationFixture.h"

#include "compiler/CompiledFile.h"
#include "controller/SimServer.h"
#include "sim/FaultPlan.h"
#include "support/LinkCutProxy.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace kvn::test {

namespace {

constexpr int kLines = 160; // three batches and a bit

std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i)
        out.push_back("P99=" + std::to_string(i));
    return out;
}

std::vector<std::string> ProgramLines(const std::vector<std::string>& received) {
    std::vector<std::string> out;
    for (const std::string& c : received)
        if (c.rfind("P99=", 0) == 0) out.push_back(c);
    return out;
}

class StreamingSafety : public StationFixture {
  protected:
    // One entry whose compiled program is kLines numbered lines: element k is "P99=k-1".
    void WriteNumberedProgram() {
        SetRow(1, "A.NC", "S");
        std::vector<std::string> lines;
        for (const std::string& l : Numbered(0, kLines))
            lines.push_back(l);
        lines.push_back("-END-");
        ASSERT_TRUE(WriteCompiledFile(Programs() + "A.NC", 3, lines));
        station_->Run().SetStartEnabled(true);
    }

    void StartVirtualRun() {
        LoadStation();
        WriteNumberedProgram();
        link_->SetVirtualReceiver([this](const std::string& c) {
            received_.push_back(c);
            if (onReceive_) onReceive_(c);
        });
        station_->Run().Start();
        ASSERT_TRUE(station_->Streaming().TimerActive());
    }

    void TickUntilStreamed(int maxTicks = 20) {
        for (int i = 0;
             i < maxTicks && station_->Streaming().TimerActive() &&
             (station_->Streaming().State().Streaming || station_->Streaming().State().LinkHeld);
             ++i)
            Tick();
    }

    bool LogHas(const std::string& text) const {
        return station_->Log().Text().find(text) != std::string::npos;
    }

    std::vector<std::string> received_;
    std::function<void(const std::string&)> onReceive_;
};

} // namespace

TEST_F(StreamingSafety, ALinkLostWithOnlyTheClosingCommandsLeftNamesTheProgramsEnd) {
    StartVirtualRun();
    onReceive_ = [this](const std::string& c) {
        if (c == "P99=" + std::to_string(kLines - 1))
            link_->SetVirtualFaults(*sim::ParseFaultPlan("drop=1"));
    };
    for (int i = 0; i < 6 && !station_->Streaming().State().LinkHeld; ++i)
        Tick();
    EXPECT_TRUE(station_->Streaming().State().LinkHeld);
    EXPECT_TRUE(LogHas("run-list entry 1 (A.NC), the end of its program not sent"))
        << station_->Log().Text();
}

TEST_F(StreamingSafety, ALineDroppedOnItsWayIsSentAgainWhenTheLinkIsBack) {
    StartVirtualRun();
    // The link drops right after the controller took P99=70: the next line never arrives.
    onReceive_ = [this](const std::string& c) {
        if (c == "P99=70") link_->SetVirtualFaults(*sim::ParseFaultPlan("drop=1"));
    };
    Tick(2);
    EXPECT_TRUE(station_->Streaming().State().LinkHeld);
    EXPECT_FALSE(link_->IsConnected());
    EXPECT_EQ(ProgramLines(received_), Numbered(0, 71));
    EXPECT_TRUE(LogHas("run-list entry 1 (A.NC), line 72 not sent")) << station_->Log().Text();
    link_->SetVirtualFaults(*sim::ParseFaultPlan("refuse"));
    const size_t mark = received_.size();
    Tick(2); // the link stays down: nothing goes out, the run waits
    EXPECT_EQ(received_.size(), mark);
    EXPECT_TRUE(station_->Streaming().TimerActive());

    onReceive_ = nullptr;
    link_->SetVirtualFaults({});
    TickUntilStreamed();
    EXPECT_FALSE(station_->Streaming().State().LinkHeld);
    EXPECT_EQ(ProgramLines(received_), Numbered(0, kLines)) << "each line once, in order";
    const auto last =
        std::find(received_.begin(), received_.end(), "P99=" + std::to_string(kLines - 1));
    ASSERT_LE(last + 4, received_.end());
    EXPECT_EQ(std::vector<std::string>(last + 1, last + 4),
              (std::vector<std::string>{"P80= 3", "M2", "Dwell 20"}));
    EXPECT_TRUE(station_->Streaming().TimerActive());
}

// A line that went out without an answer may be in the buffer or not: the run stops.
TEST_F(StreamingSafety, ALineThatMayHaveArrivedStopsTheRunWithAnAlarm) {
    StartVirtualRun();
    onReceive_ = [this](const std::string& c) {
        if (c == "P99=70") link_->SetVirtualFaults(*sim::ParseFaultPlan("delay=5000"));
    };
    Tick(2);
    EXPECT_FALSE(station_->Streaming().TimerActive()) << "the run is stopped";
    // P99=71 went out and the controller took it, but no answer came back.
    EXPECT_TRUE(LogHas("Interrupted: run-list entry 1 (A.NC), line 72.")) << station_->Log().Text();
    EXPECT_EQ(ProgramLines(received_), Numbered(0, 72));
}

// The same for a parameter line of a load: the run stopped there stays stopped, with no word
// of going on later, and the next Start runs afresh.
TEST_F(StreamingSafety, AParameterLineThatMayHaveArrivedStopsTheRunForGood) {
    StartVirtualRun();
    onReceive_ = [this](const std::string& c) {
        if (c == "P30=10") link_->SetVirtualFaults(*sim::ParseFaultPlan("delay=5000"));
    };
    Tick();
    ASSERT_FALSE(station_->Streaming().TimerActive());
    EXPECT_TRUE(LogHas("Interrupted: run-list entry 1 (A.NC), line 1.")) << station_->Log().Text();
    EXPECT_FALSE(station_->Streaming().State().LinkHeld);
    EXPECT_FALSE(LogHas("the run goes on")) << station_->Log().Text();

    onReceive_ = nullptr;
    link_->SetVirtualFaults({});
    station_->Poll().MsgTick(); // reconnects
    ASSERT_TRUE(link_->IsConnected());
    station_->Run().Start();
    Tick();
    EXPECT_TRUE(station_->Streaming().TimerActive());
    EXPECT_FALSE(LogHas("no longer holds the run")) << station_->Log().Text();
    EXPECT_EQ(ProgramLines(received_), Numbered(0, 51)) << "the program streams from its start";
}

TEST_F(StreamingSafety, AControllerThatLostTheRunEndsTheEntryAsInterrupted) {
    StartVirtualRun();
    onReceive_ = [this](const std::string& c) {
        if (c == "P99=70") link_->SetVirtualFaults(*sim::ParseFaultPlan("drop=1"));
    };
    Tick(2);
    ASSERT_TRUE(station_->Streaming().State().LinkHeld);
    onReceive_ = nullptr;
    Engine().PowerOn(); // restarted while the link was down
    link_->SetVirtualFaults({});
    Tick();
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_TRUE(LogHas("Interrupted: run-list entry 1 (A.NC), line 72")) << station_->Log().Text();
    EXPECT_EQ(ProgramLines(received_), Numbered(0, 71)) << "nothing sent into a lost run";
    EXPECT_TRUE(station_->Run().StartEnabled());
    EXPECT_FALSE(station_->Run().StopEnabled());
}

// A reset seen by the poll (the initialisation mark gone) ends the run it held with a word.
TEST_F(StreamingSafety, AResetControllerEndsTheRunNamingWhereItWas) {
    StartVirtualRun();
    Tick();
    Engine().PowerOn();
    for (int i = 0; i < 6; ++i)
        station_->Poll().MsgTick();
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_TRUE(LogHas("The controller was reset. Interrupted: run-list entry 1 (A.NC), line 52"))
        << station_->Log().Text();
}

TEST_F(StreamingSafety, StopActsAtOnceAndSaysWhenTheControllerWasNotReached) {
    StartVirtualRun();
    Tick();
    link_->SetVirtualFaults(*sim::ParseFaultPlan("delay=5000"));
    station_->Run().Stop();
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_TRUE(LogHas("could not be reached")) << station_->Log().Text();
}

TEST_F(StreamingSafety, ASingleFieldListPreparesTheBufferForOneField) {
    struct Row {
        const char *first, *second;
        bool single;
    };
    for (const Row& r : {Row{"FN", "FN", true}, Row{"S", "FA", false}}) {
        SCOPED_TRACE(std::string(r.first) + "+" + r.second);
        sent_.clear();
        LoadStation();
        SetRow(1, "A.NC", r.first);
        SetRow(2, "B.NC", r.second);
        station_->Run().SetStartEnabled(true);
        station_->Run().Start();
        Tick();
        EXPECT_EQ(Sent("P3=1 P4=1"), r.single);
        EXPECT_EQ(Sent("P5=0"), r.single);
        if (r.single) {
            EXPECT_TRUE(Sent("P3=0 P13=1")) << "a front field";
        }
        station_->Run().Stop();
    }
}

// The same run over TCP through a proxy that cuts the link: between two ticks (the station
// finds the link gone before it sends) and in the middle of a batch (a line may have gone
// out without its answer).
class StreamingThroughACut : public StreamingSafety {
  protected:
    void SetUp() override {
        StreamingSafety::SetUp();
        EnsureServer();
    }
    void EnsureServer() {
        SimServerOptions o;
        o.port = 0;
        o.speed = 0;
        o.homeDelayMs = 300;
        o.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            serverLog_.push_back(line);
            if (!cutAt_.empty() && cutAt_ == line) proxy_->SetCut(true);
        };
        server_ = std::make_unique<SimServerThread>(o);
        ASSERT_TRUE(server_->Start());
        proxy_ = std::make_unique<LinkCutProxy>(server_->Port());
        ASSERT_GT(proxy_->Port(), 0);
        WriteIni("Communications", "Link", "ethernet");
        WriteIni("Communications", "Port", std::to_string(proxy_->Port()));
        onPump_ = [this] { Advance(100); };
    }
    void TearDown() override {
        StreamingSafety::TearDown();
        proxy_.reset();
        server_.reset();
    }
    void Advance(double ms) {
        server_->Call([ms](SimServer& s) { s.Engine().Advance(ms); });
    }
    // A reconnect never waits for the controller: it goes on over ticks, which come a second
    // apart on the station. Let a little real time pass, as the proxy and the server need it.
    void TcpTick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Advance(1000);
            station_->Poll().ClearStatusTick();
            station_->Streaming().StreamTick();
        }
    }
    std::vector<std::string> ServerProgramLines() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return ProgramLines(serverLog_);
    }
    void StartTcpRun() {
        station_->Load();
        ASSERT_TRUE(link_->IsConnected());
        WriteNumberedProgram();
        station_->Run().Start();
        ASSERT_TRUE(station_->Streaming().TimerActive());
    }

    std::unique_ptr<SimServerThread> server_;
    std::unique_ptr<LinkCutProxy> proxy_;
    std::mutex logMutex_;
    std::vector<std::string> serverLog_;
    std::string cutAt_;
};

TEST_F(StreamingThroughACut, ACutBetweenTicksLosesNoLine) {
    StartTcpRun();
    TcpTick();
    proxy_->SetCut(true);
    TcpTick(5);
    EXPECT_TRUE(station_->Streaming().State().LinkHeld);
    EXPECT_TRUE(LogHas("Link to the controller lost")) << station_->Log().Text();
    EXPECT_EQ(ServerProgramLines(), Numbered(0, 51));
    proxy_->SetCut(false);
    for (int i = 0; i < 200 && station_->Streaming().State().Streaming; ++i)
        TcpTick();
    EXPECT_TRUE(station_->Streaming().TimerActive());
    const auto got = ServerProgramLines();
    EXPECT_EQ(got, Numbered(0, kLines)) << "each line once, in order";
}

TEST_F(StreamingThroughACut, ACutInTheMiddleOfABatchResumesOrStopsNamingTheLine) {
    StartTcpRun();
    cutAt_ = "P99=70";
    TcpTick(2);
    proxy_->SetCut(false);
    for (int i = 0;
         i < 200 && station_->Streaming().TimerActive() && station_->Streaming().State().Streaming;
         ++i)
        TcpTick();
    const std::vector<std::string> got = ServerProgramLines();
    if (station_->Streaming().TimerActive()) {
        EXPECT_EQ(got, Numbered(0, kLines));
    } else {
        // The controller took P99=70 but its answer was cut off: the station cannot know,
        // so it stops and names the line.
        EXPECT_EQ(got, Numbered(0, 71));
        EXPECT_TRUE(LogHas("run-list entry 1 (A.NC), line 71")) << station_->Log().Text();
    }
}

} // namespace kvn::test
