// One rule for every run: it runs, or it says why not. Entries that cannot run are passed over
// at once with their reason, an entry added during the run is compiled when its turn comes, a
// Stop during Start's compilation leaves nothing running, a run that does not move is named
// by the watchdog (and ended when it waits for nothing), link alarms leave the log once the
// link is back, and closing the window during a run asks first.
#include "StationFixture.h"

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "sim/FaultPlan.h"

namespace kvn::test {

namespace {

class RunNeverStalls : public StationFixture {
  protected:
    void List(const std::vector<std::pair<std::string, std::string>>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            SetRow(row, rows[i].first, rows[i].second);
            station_->List().Cells().SetActive(row, ColProgram);
            station_->List().CellLeft();
        }
        station_->List().Cells().SetActive(1, ColProgram);
    }
    bool Logged(const std::string& text) const {
        return station_->Log().Text().find(text) != std::string::npos;
    }
    // The watchdog's clock is the test's.
    void WatchFor(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            now_ += 1;
            station_->RunWatchTick();
        }
    }
    void SetUp() override {
        StationFixture::SetUp();
        station_->SetWatchClock([this] { return now_; });
    }
    double now_ = 1000;
};

} // namespace

TEST_F(RunNeverStalls, AnEntryAddedDuringTheRunIsCompiledAndRunWhenItsTurnComes) {
    LoadStation();
    List({{"A.NC", "S"}, {"B.NC", "T"}});
    station_->Run().Start();
    Tick();
    // Row 3 comes after Start compiled the list: nobody else will compile it.
    SetRow(3, "C.NC", "S");
    station_->List().Cells().SetActive(3, ColProgram);
    station_->List().CellLeft();
    ASSERT_FALSE(fs::exists(home_ / "programs/CMP/C.NC.CP3"));
    ASSERT_GT(TickUntilLoadOf(3), 0) << station_->Log().Text();
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/C.NC.CP3"));
}

TEST_F(RunNeverStalls, RowsThatCannotRunArePassedOverAtOnceAndNamed) {
    // A row without a field (what a label of random bytes used to leave) is no entry.
    struct Case {
        std::string program, field, why;
    };
    const Case cases[] = {
        {"SUB/A.NC", "S", "Row 1 (SUB/A.NC) skipped: the program name holds a \"/\""},
        {"A.NC", "", "Row 1 (A.NC) skipped: no field"},
        {"A.NC", "Q", "Row 1 (A.NC) skipped: field code \"Q\" not known"},
    };
    LoadStation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " / " + c.field);
        List({{c.program, c.field}, {"B.NC", "T"}});
        prompts_.Push(PromptAnswer::Yes); // run anyway
        station_->Run().Start();
        ASSERT_TRUE(station_->Streaming().TimerActive());
        Tick();
        EXPECT_EQ(station_->Streaming().State().LoadedRow, 2) << "loaded on the first tick";
        EXPECT_TRUE(Logged(c.why)) << station_->Log().Text();
        station_->Run().Stop();
    }
}

TEST_F(RunNeverStalls, StartingOnAHalfEntryRunsTheNextWholeOneAtTheFirstTick) {
    LoadStation();
    List({{"A.NC", "S"}, {"B.NC", "T"}, {"C.NC", ""}});
    station_->List().Cells().SetActive(3, ColProgram);
    prompts_.Push(PromptAnswer::Yes); // run anyway
    prompts_.Push(PromptAnswer::Yes); // "Start with item 3"
    station_->Run().Start();
    EXPECT_EQ(prompts_.Asked().back().text, "Start with item 3   C.NC ?");
    Tick();
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 1) << "not one tick per empty row";
    EXPECT_EQ(station_->List().RunRow(), 1);
}

TEST_F(RunNeverStalls, StopWhileStartCompilesLeavesNothingRunning) {
    LoadStation();
    List({{"A.NC", "S"}, {"B.NC", "T"}});
    bool stopped = false;
    onPump_ = [&] {
        if (!stopped && station_->Compiler().Compiling()) {
            stopped = true;
            station_->KeyDown(Qt::Key_F3, Qt::NoModifier, station_->BaseKeyContext());
        }
    };
    station_->Run().Start();
    onPump_ = nullptr;
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(station_->Streaming().TimerActive()) << "the streaming must not start after Stop";
    EXPECT_TRUE(station_->Run().StartEnabled());
    EXPECT_FALSE(station_->Run().StopEnabled());
    EXPECT_TRUE(station_->Run().LoadClearEnabled());
    // The lamp shows what the controller reports: no program runs.
    for (int i = 0; i < 3; ++i) {
        Engine().Advance(1000);
        station_->Poll().ClearStatusTick();
        if (station_->Streaming().TimerActive()) station_->Streaming().StreamTick();
    }
    station_->Poll().ClearStatusTick();
    EXPECT_FALSE(station_->Poll().FlagOn(flags::ProgramRunning));
    EXPECT_EQ(Count("b0r"), 0);
}

TEST_F(RunNeverStalls, TheWatchdogNamesAQuietRunAndItsWait) {
    LoadStation();
    List({{"A.NC", "S"}});
    station_->Run().Start();
    Tick(); // all of A is in the controller, which stands still from here
    WatchFor(3);
    EXPECT_EQ(station_->RunWaiting(), "");
    WatchFor(3);
    EXPECT_TRUE(Logged("The run at entry 1 (A.NC): waiting for the controller's progress for"))
        << station_->Log().Text();
    EXPECT_NE(station_->RunWaiting().find("entry 1 (A.NC)"), std::string::npos);
    // The controller works on: the strip clears.
    TickUntilLoadOf(1);
    WatchFor(1);
    EXPECT_EQ(station_->RunWaiting(), "");
}

TEST_F(RunNeverStalls, ARunThatWaitsForNothingIsEndedWithAMessage) {
    LoadStation();
    List({{"A.NC", "S"}});
    // A state no path should reach: Stop enabled, nothing started and nothing to come.
    station_->Run().SetStopEnabled(true);
    WatchFor(6);
    EXPECT_FALSE(station_->Run().StopEnabled());
    EXPECT_TRUE(Logged("The run: waiting for nothing")) << station_->Log().Text();
    EXPECT_EQ(station_->Log().Background(), CompileStatusLog::Colour::Red);
}

TEST_F(RunNeverStalls, ClosingDuringARunAsksAndNoKeepsTheRun) {
    LoadStation();
    List({{"A.NC", "S"}});
    EXPECT_TRUE(station_->MayClose());
    EXPECT_TRUE(prompts_.Asked().empty()) << "no run, no question";

    station_->Run().Start();
    Tick();
    prompts_.Push(PromptAnswer::No);
    EXPECT_FALSE(station_->MayClose());
    EXPECT_EQ(prompts_.Asked().back().text,
              "A run is under way. Stop it and close Korvane Machine Control?");
    EXPECT_TRUE(station_->Streaming().TimerActive());
    EXPECT_TRUE(station_->Run().StopEnabled());
    prompts_.Push(PromptAnswer::Yes);
    EXPECT_TRUE(station_->MayClose());
}

TEST_F(RunNeverStalls, LinkAlarmsLeaveTheLogWhenTheNextEntryStarts) {
    LoadStation();
    List({{"A.NC", "S"}, {"B.NC", "T"}});
    station_->Run().Start();
    link_->SetVirtualReceiver([this](const std::string& c) {
        if (c == "P1= 3 M1") link_->SetVirtualFaults(*sim::ParseFaultPlan("drop=1"));
    });
    for (int i = 0; i < 4 && !station_->Streaming().State().LinkHeld; ++i)
        Tick();
    ASSERT_TRUE(station_->Streaming().State().LinkHeld);
    link_->SetVirtualReceiver({});
    link_->SetVirtualFaults({});
    Tick(); // back
    ASSERT_FALSE(station_->Streaming().State().LinkHeld) << station_->Log().Text();
    ASSERT_TRUE(Logged("Link to the controller back"));
    EXPECT_EQ(station_->Log().Background(), CompileStatusLog::Colour::Red);
    ASSERT_GT(TickUntilLoadOf(2), 0);
    EXPECT_FALSE(Logged("Link to the controller")) << station_->Log().Text();
    EXPECT_NE(station_->Log().Background(), CompileStatusLog::Colour::Red);
}

} // namespace kvn::test
