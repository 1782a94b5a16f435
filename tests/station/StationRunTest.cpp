// A run list executed against the virtual controller, from Start to Stop.
#include "StationFixture.h"

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "sim/FaultPlan.h"
#include "util/Numbers.h"

namespace kvn::test {

namespace {

// ThreeEntries builds a three-row list with its headers read, and StartFromRow1 starts it and
// requires the streaming timer to run.
class StationRun : public StationFixture {
  protected:
    // Three entries, back and front: A on S (3), B on FA (10), C on T (5).
    void ThreeEntries() {
        LoadStation();
        SetRow(1, "A.NC", "S");
        SetRow(2, "B.NC", "FA");
        SetRow(3, "C.NC", "T");
        // Leaving each program cell reads that program's header into its row.
        for (int r = 1; r <= 3; ++r) {
            station_->List().Cells().SetActive(r, ColProgram);
            station_->List().CellLeft(); // reads the header, enables Start
        }
        // Row 1 is left active so the run starts there.
        station_->List().Cells().SetActive(1, ColProgram);
    }

    // An ASSERT in a void helper returns only from the helper, so the calling test carries on
    // after a failure.
    void StartFromRow1() {
        ASSERT_TRUE(station_->Run().StartEnabled());
        station_->Run().Start();
        ASSERT_TRUE(station_->Streaming().TimerActive());
    }
};

} // namespace

TEST_F(StationRun, ThreeEntryListHomesCompilesAndStreamsEachEntryInTurn) {
    ThreeEntries();
    EXPECT_EQ(station_->List().Cells().Text(2, ColDescription), "PANEL B.NC");
    // The length cell keeps a trailing space.
    EXPECT_EQ(station_->List().Cells().Text(2, ColLength), "600 ");

    const size_t before = sent_.size();
    StartFromRow1();
    const auto start = SentSince(before);
    // Not homed at first: abort, PLCs off, program 900; then the limits; then the field pairs.
    const int homing = Find("&1B900R", static_cast<int>(before));
    ASSERT_GE(homing, 4);
    EXPECT_EQ(sent_[homing - 3], "^A");
    EXPECT_EQ(sent_[homing - 2], "^D");
    EXPECT_EQ(sent_[homing - 1], "&1A");
    EXPECT_GT(Find("I116= 10000.0002", homing), homing) << "limits follow the homing command";
    EXPECT_EQ(start.back(), "P12= 1") << "S with A (3 and 10) makes pair 1, T alone nothing";
    // 7 sets bits 0 to 2. In ScriptedPoll, word 1 on its own gives 1.
    EXPECT_EQ(station_->Poll().HomedMask(), 7);
    // Start compiles each entry into programs/CMP as the program name plus .CP and the field code:
    // S is 3, FA is 10 and T is 5.
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/A.NC.CP3"));
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/B.NC.CP10"));
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/C.NC.CP5"));
    // Three fields make no single-field list, and Load/Clear stays disabled while the list runs.
    EXPECT_FALSE(station_->Streaming().State().SingleField);
    EXPECT_FALSE(station_->Run().LoadClearEnabled());

    // First tick: preparation, load of row 1 with its parameters, the whole short program.
    const size_t tick1 = sent_.size();
    Tick();
    // Row 1's load is the preparation (close A to b0r), then the parameter block, then the
    // compiled program. The index in each failure message locates the first mismatch.
    const std::vector<std::string> expected{
        "close A", "P1=0 P2=0 P4=0", "P3=0", "delete gather", "delete trace", "define rot 1000",
        "b0r",
        // parameters of row 1; the next entry is B on field 10, front side, 4th field
        "close open rot", "P3=0 P13=1", "P30=10", "P33=5 P34=3000", "P80= 3", "I50= 0", "P5= 4",
        "I122= 10000.0002", "I222= 8333.3335", "I322= 2500.00005", "close",
        // the compiled lines and the tail
        "close open rot", "pr", "P1= 3 M1", "P31=40"};
    const auto got = SentSince(tick1);
    ASSERT_GE(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    // M2 ends the program: P80= 3 comes before it, then Dwell 20, close and M953, the flag whose
    // change to 1 triggers the next load.
    const int tail = Find("M2", static_cast<int>(tick1));
    ASSERT_GT(tail, 0);
    EXPECT_EQ(sent_[tail - 1], "P80= 3");
    EXPECT_EQ(sent_[tail + 1], "Dwell 20");
    EXPECT_EQ(sent_[tail + 2], "close");
    EXPECT_EQ(sent_[tail + 3], "M953");
    // While running, row 1 executes, Start is disabled, Stop is enabled and row 2 is queued next.
    EXPECT_EQ(station_->List().RunRow(), 1);
    EXPECT_FALSE(station_->Run().StartEnabled());
    EXPECT_TRUE(station_->Run().StopEnabled());
    EXPECT_EQ(station_->List().NextRow(), 2);

    // The controller finishes, M953 goes to 1: row 2 is loaded, then row 3, then row 1 again.
    size_t mark = sent_.size();
    // Requires row 2 to load. Taking the end flag, the station writes M953=0 back.
    ASSERT_GT(TickUntilLoadOf(2), 0);
    EXPECT_TRUE(Sent("M953=0"));
    auto since = SentSince(mark);
    // Row 2's block differs from row 1's with P13=0, P5= 5 and P1= 4 M1.
    EXPECT_NE(std::find(since.begin(), since.end(), "P3=0 P13=0"), since.end());
    EXPECT_NE(std::find(since.begin(), since.end(), "P5= 5"), since.end());
    EXPECT_NE(std::find(since.begin(), since.end(), "P1= 4 M1"), since.end());
    EXPECT_EQ(station_->List().RunRow(), 2);
    // CurFld is B's field code, 10.
    EXPECT_EQ(station_->Streaming().State().CurFld, 10);

    mark = sent_.size();
    ASSERT_GT(TickUntilLoadOf(3), 0);
    since = SentSince(mark);
    EXPECT_NE(std::find(since.begin(), since.end(), "P5= 3"), since.end()) << "wraps to row 1";
    ASSERT_GT(TickUntilLoadOf(1), 0) << "the list repeats";
    // close A appears once across three loads, because preparation runs only at Start.
    EXPECT_EQ(Count("close A"), 1) << "prepared once per Start";

    mark = sent_.size();
    // Stop sends exactly ^A and ENA PLC 5. It ends streaming, clears the run row, swaps the
    // buttons back, unlocks row 1 and saves the list as 0LastList.
    station_->Run().Stop();
    EXPECT_EQ(SentSince(mark), (std::vector<std::string>{"^A", "ENA PLC 5"}));
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_EQ(station_->List().RunRow(), 0);
    EXPECT_TRUE(station_->Run().StartEnabled());
    EXPECT_FALSE(station_->Run().StopEnabled());
    EXPECT_TRUE(station_->Run().LoadClearEnabled());
    EXPECT_FALSE(RowLocked(station_->List().Cells(), 1));
    EXPECT_TRUE(fs::exists(home_ / "runlists/0LastList"));
}

// With run-once set, each finished entry is emptied when the next one loads. The third is emptied
// when it would run again and the run stops, with the loop bounded to 40 ticks so a run that never
// stops fails instead of hanging.
TEST_F(StationRun, RunEachOnceEmptiesFinishedEntriesAndStopsWhenNoneIsLeft) {
    ThreeEntries();
    station_->Run().SetRunOnce(true);
    StartFromRow1();
    Tick();
    ASSERT_GT(TickUntilLoadOf(2), 0);
    EXPECT_EQ(station_->List().Cells().Text(1, ColProgram), "");
    ASSERT_GT(TickUntilLoadOf(3), 0);
    EXPECT_EQ(station_->List().Cells().Text(2, ColProgram), "");
    EXPECT_EQ(station_->List().Cells().Text(3, ColProgram), "C.NC");
    // The third would run again: it is emptied and the run gives up.
    for (int i = 0; i < 40 && station_->Streaming().TimerActive(); ++i)
        Tick();
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_EQ(station_->List().Cells().Text(3, ColProgram), "");
    EXPECT_FALSE(station_->Run().StartEnabled());
    EXPECT_FALSE(station_->Run().StopEnabled());
    EXPECT_EQ(station_->List().RunRow(), 0);
}

// Each Hold reads m912 and then writes the other value: 1 the first time, 0 the second.
TEST_F(StationRun, HoldTogglesTheFeedHold) {
    LoadStation();
    const size_t mark = sent_.size();
    station_->Run().Hold();
    station_->Run().Hold();
    EXPECT_EQ(SentSince(mark), (std::vector<std::string>{"m912", "m912=1", "m912", "m912=0"}));
}

TEST_F(StationRun, RestartMessageReloadsTheRunningEntry) {
    ThreeEntries();
    StartFromRow1();
    Tick();
    ASSERT_GT(TickUntilLoadOf(2), 0);
    // RESTART is M103 in the demo definitions: bit 3 of M5.
    Engine().SetVar('M', 5, 8);
    // 8 is bit 3 of M5. This poll sets ReStart and lights row 4, column 1.
    station_->Poll().MsgTick();
    EXPECT_TRUE(station_->Streaming().State().ReStart);
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(4, 1), lamps::On);
    // The restart reload repeats the preparation without "P1=0 P2=0 P4=0". It then loads the
    // running row, 2, again and clears ReStart.
    const size_t mark = sent_.size();
    Tick();
    const auto got = SentSince(mark);
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ((std::vector<std::string>(got.begin(), got.begin() + 6)),
              (std::vector<std::string>{"close A", "P3=0", "delete gather", "delete trace",
                                        "define rot 1000", "b0r"}))
        << "P1, P2 and P4 are kept";
    EXPECT_EQ(got[6], "close open rot");
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 2);
    EXPECT_FALSE(station_->Streaming().State().ReStart);
    // The same M5 at the next poll changes nothing.
    station_->Poll().MsgTick();
    EXPECT_FALSE(station_->Streaming().State().ReStart);
}

// With row 3 active, Start asks whether to begin there. Cancel ends Start before the streaming
// timer starts and before the closing P12= 1.
TEST_F(StationRun, StartAsksForTheStartRow) {
    ThreeEntries();
    station_->List().Cells().SetActive(3, ColProgram);
    prompts_.Push(PromptAnswer::Cancel);
    size_t mark = sent_.size();
    station_->Run().Start();
    ASSERT_FALSE(prompts_.Asked().empty());
    EXPECT_EQ(prompts_.Asked().back().text, "Start with item 3   C.NC ?");
    EXPECT_FALSE(station_->Streaming().TimerActive());
    auto got = SentSince(mark);
    EXPECT_EQ(std::find(got.begin(), got.end(), "P12= 1"), got.end()) << "Cancel ends Start";

    // No starts from row 1 instead of row 3.
    prompts_.Push(PromptAnswer::No);
    station_->Run().Start();
    EXPECT_TRUE(station_->Streaming().TimerActive());
    Tick();
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 1) << "No starts from row 1";
}

TEST_F(StationRun, AKeyEndsTheHomingWait) {
    ThreeEntries();
    // A huge home delay keeps homing from finishing. onPump_ runs each time the wait pumps events,
    // and the third pump presses F2.
    Engine().SetHomeDelayMs(1e9);
    int pumps = 0;
    onPump_ = [&] {
        // F2 presses Start again: inside Start it is just a key.
        if (++pumps == 3) station_->KeyDown(Qt::Key_F2, Qt::NoModifier, station_->BaseKeyContext());
    };
    // Start returns with homing aborted and &1A as the last command, and nothing streams.
    station_->Run().Start();
    EXPECT_TRUE(station_->Run().HomingAborted());
    EXPECT_EQ(sent_.back(), "&1A");
    EXPECT_FALSE(station_->Streaming().TimerActive());

    onPump_ = nullptr;
    size_t mark = sent_.size();
    // With the aborted mark set, this Start only clears it and sends no &1A. With a 200 ms delay,
    // the next Start goes on to stream.
    station_->Run().Start();
    EXPECT_FALSE(station_->Run().HomingAborted());
    EXPECT_EQ(std::count(sent_.begin() + static_cast<long>(mark), sent_.end(), "&1A"), 0)
        << "the next Start only clears the mark";

    Engine().SetHomeDelayMs(200);
    station_->Run().Start();
    EXPECT_TRUE(station_->Streaming().TimerActive());
}

TEST_F(StationRun, ABatchGoesOutOnlyBelowFiftyPendingLines) {
    LoadStation();
    SetRow(1, "A.NC", "S");
    // The lines are a blank first entry, P1= 3 M1, 120 P99 lines and -END-, which is 123 in all.
    std::vector<std::string> lines{"", "P1= 3 M1"};
    for (int i = 0; i < 120; ++i)
        lines.push_back("P99=" + std::to_string(i));
    lines.push_back("-END-");
    ASSERT_TRUE(WriteCompiledFile(Programs() + "A.NC", 3, lines));
    station_->Run().SetStartEnabled(true);
    station_->Run().Start();
    station_->Streaming().ToPmacTick(); // no controller time passes: nothing is executed
    // The first tick sends a batch up to index 51 and leaves at least 50 lines pending.
    EXPECT_EQ(station_->Streaming().State().LineIndex, 51);
    EXPECT_GE(Engine().PendingLines(), 50);
    station_->Streaming().ToPmacTick();
    EXPECT_EQ(station_->Streaming().State().LineIndex, 51) << "50 or more pending: no batch";
    // Ticks let the controller execute the lines. Streaming ends with LineIndex 123, the size of
    // lines, after the last P99 has been sent.
    for (int i = 0; i < 10 && station_->Streaming().State().Streaming; ++i)
        Tick();
    EXPECT_FALSE(station_->Streaming().State().Streaming);
    EXPECT_EQ(station_->Streaming().State().LineIndex, 123);
    EXPECT_TRUE(Sent("P99=119"));
}

// After PowerOn, M999 reads 0. Five polls pass without initialising, and a sixth that reads 171
// resets the poll count to 0 instead.
TEST_F(StationRun, ControllerResetReinitialisesOnceAfterSixPolls) {
    LoadStation();
    const int inits = Count("$$$***");
    Engine().PowerOn();
    for (int i = 0; i < 5; ++i)
        station_->Poll().MsgTick();
    EXPECT_EQ(Count("$$$***"), inits);
    Engine().SetVar('M', 999, 171);
    station_->Poll().MsgTick();
    EXPECT_EQ(station_->Poll().PollCount(), 0);
    EXPECT_EQ(Count("$$$***"), inits) << "five zeros then 171: nothing";

    // Six polls in a row that read 0 initialise once and restore 171. Six further polls therefore
    // do nothing, and the message timer keeps running.
    Engine().PowerOn();
    for (int i = 0; i < 6; ++i)
        station_->Poll().MsgTick();
    EXPECT_EQ(Count("$$$***"), inits + 1);
    EXPECT_EQ(Engine().Var('M', 999), 171);
    for (int i = 0; i < 6; ++i)
        station_->Poll().MsgTick();
    EXPECT_EQ(Count("$$$***"), inits + 1) << "once";
    EXPECT_TRUE(station_->Poll().TimerMsgActive());
}

TEST_F(StationRun, DroppedLinkShowsOffLineReconnectsAndKeepsTheList) {
    ThreeEntries();
    StartFromRow1();
    Tick();
    // A copy of the grid to compare with after the outage.
    const Grid before = station_->List().Cells();
    sim::FaultPlan drop;
    // A fault plan with dropAfter 2 brings the link down. Three ticks and polls let the station
    // notice and hide the message grid.
    drop.dropAfter = 2;
    link_->SetVirtualFaults(drop);
    for (int i = 0; i < 3; ++i) {
        Tick();
        station_->Poll().MsgTick();
    }
    EXPECT_FALSE(station_->Poll().MsgsVisible()) << "Machine Controller Off Line";
    // Without faults, two polls reconnect and show the grid again. Rows 1 to 3, columns 1 to 7,
    // are unchanged, and streaming carries on.
    link_->SetVirtualFaults(sim::FaultPlan{});
    station_->Poll().MsgTick(); // reconnects
    station_->Poll().MsgTick();
    EXPECT_TRUE(link_->IsConnected());
    EXPECT_TRUE(station_->Poll().MsgsVisible());
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(station_->List().Cells().Text(r, c), before.Text(r, c));
    Tick(3);
    EXPECT_TRUE(station_->Streaming().TimerActive());
}

TEST_F(StationRun, CheckListWithMissingFiles) {
    LoadStation();
    SetRow(1, "MISSING.NC", "S");
    SetRow(2, "A.NC", "S");
    station_->Run().SetStartEnabled(true);
    // No refuses a list with a missing file. The notice lists each missing file with its row
    // number and full path, and nothing is sent.
    prompts_.Push(PromptAnswer::No);
    const size_t mark = sent_.size();
    station_->Run().Start();
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].title, "Notice");
    EXPECT_EQ(prompts_.Asked()[0].text, "At least one file not found\n\n# 1   " + Programs() +
                                            "MISSING.NC\n\n   ---RUN ANYWAY?---");
    EXPECT_TRUE(SentSince(mark).empty()) << "a refused list touches no controller";

    // With only the missing row left, CheckList(true) reports Nothing to run. rfind(..., 0) == 0
    // tests that the text starts with it.
    station_->List().Cells().ClearRow(2);
    EXPECT_FALSE(station_->List().CheckList(true));
    EXPECT_EQ(prompts_.Asked().back().kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(prompts_.Asked().back().text.rfind("   Nothing to run...   ", 0), 0u);
    // CheckList(false) fails the same way without a prompt.
    EXPECT_FALSE(station_->List().CheckList(false));
    EXPECT_EQ(prompts_.Asked().size(), 2u) << "the silent check asks nothing";
}

} // namespace kvn::test

namespace kvn::test {

TEST_F(StationRun, ALoadWaitsForACompilationElsewhereAndCompilesAStaleFileItself) {
    ThreeEntries();
    StartFromRow1();
    Tick();
    ASSERT_EQ(station_->Streaming().State().LoadedRow, 1);
    // B's compiled file is older than B: no longer current.
    const fs::path b = home_ / "programs/CMP/B.NC.CP10";
    // Backdating B's compiled file to an hour before its source makes it stale.
    fs::last_write_time(b, fs::last_write_time(home_ / "programs/B.NC") - std::chrono::hours(1));
    // While a compilation runs lower on the stack, the load waits tick by tick.
    InsideACompilation([&] {
        // Inside the compilation the load of row 2 waits, bounded to 40 ticks, and sends nothing.
        for (int i = 0; i < 40 && !station_->Streaming().State().WaitingForCompiled; ++i)
            Tick();
        ASSERT_TRUE(station_->Streaming().State().WaitingForCompiled);
        EXPECT_EQ(station_->List().RunRow(), 2);
        const size_t mark = sent_.size();
        Tick(3);
        EXPECT_TRUE(SentSince(mark).empty()) << "a waiting load sends nothing and prepares nothing";
    });
    // Nobody else is going to write it: the next tick compiles it, loads and streams it.
    const size_t mark2 = sent_.size();
    // Outside it, the next tick compiles B itself, loads it and streams it, still without a second
    // preparation.
    Tick();
    EXPECT_FALSE(station_->Streaming().State().WaitingForCompiled);
    EXPECT_TRUE(IsCompiledCurrent(Programs() + "B.NC", 10));
    const auto got = SentSince(mark2);
    EXPECT_NE(std::find(got.begin(), got.end(), "P1= 4 M1"), got.end());
    EXPECT_EQ(Count("close A"), 1);
}

TEST_F(StationRun, StreamingRunsWhileLaterEntriesCompile) {
    ThreeEntries();
    // The event loop runs the streaming timer too, once it is on.
    onPump_ = [this] {
        if (station_->Streaming().TimerActive()) station_->Streaming().ToPmacTick();
    };
    // Start's event pumps now tick the streaming timer as well, as the event loop would.
    StartFromRow1();
    onPump_ = nullptr;
    // Find gives the first index. P12= 1 is the last thing Start sends, so row 1's load coming
    // first shows that streaming began mid-Start.
    const int firstLoad = Find("P3=0 P13=1");
    const int lastCompile = Find("P12= 1");
    ASSERT_GT(firstLoad, 0);
    EXPECT_LT(firstLoad, lastCompile) << "row 1 streams before Start has finished compiling";
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/C.NC.CP5"));
}

} // namespace kvn::test

namespace kvn::test {

TEST_F(StationRun, FieldPairsAndASingleFieldList) {
    LoadStation();
    // Each case pairs a list's fields with the P12 command Start sends last.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"S", "A", "T", "R"}, "P12= 3"}, {{"S", "A", "R"}, "P12= 1"},
        {{"FS", "FA"}, "P12= 1"},         {{"S"}, "P12= 0"},
        {{"FN", "FN"}, "P12= 0"},
    };
    // Each case starts from a cleared grid with row 1 active, and Stop ends it before the next
    // case.
    for (const auto& [fields, p12] : cases) {
        station_->List().Cells().ClearData();
        for (size_t i = 0; i < fields.size(); ++i)
            SetRow(static_cast<int>(i) + 1, "A.NC", fields[i]);
        station_->List().Cells().SetActive(1, ColProgram);
        station_->Run().SetStartEnabled(true);
        station_->Run().Start();
        EXPECT_EQ(sent_.back(), p12) << fields.size();
        station_->Run().Stop();
    }
    // The last list has one field on the front side: P3=1 P4=1, P13=1 and P5=0.
    EXPECT_TRUE(station_->Streaming().State().SingleField);
    station_->Run().SetStartEnabled(true);
    station_->Run().Start();
    const size_t mark = sent_.size();
    Tick();
    const auto got = SentSince(mark);
    // A three-field run sends "P3=0" here, while this single-field run sends "P3=1 P4=1".
    EXPECT_EQ(got[1], "P1=0 P2=0 P4=0");
    EXPECT_EQ(got[2], "P3=1 P4=1");
    EXPECT_NE(std::find(got.begin(), got.end(), "P3=0 P13=1"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "P5=0"), got.end());
}

// SetParkX(false) sends P80= 2 and stores 0. F7 toggles it to P80= 3 and stores 1. SetRunOnce only
// stores RunEachOnce.
TEST_F(StationRun, ParkingAndRunEachOnceClicksStoreAndSend) {
    LoadStation();
    size_t mark = sent_.size();
    station_->Run().SetParkX(false);
    EXPECT_EQ(SentSince(mark), (std::vector<std::string>{"P80= 2"})) << "only Y parks";
    EXPECT_EQ(ReadIni("Preferences", "ParkX"), "0");
    mark = sent_.size();
    station_->KeyDown(Qt::Key_F7, Qt::NoModifier, station_->BaseKeyContext());
    EXPECT_EQ(SentSince(mark), (std::vector<std::string>{"P80= 3"}));
    EXPECT_EQ(ReadIni("Preferences", "ParkX"), "1");
    mark = sent_.size();
    station_->Run().SetRunOnce(true);
    EXPECT_TRUE(SentSince(mark).empty());
    EXPECT_EQ(ReadIni("Preferences", "RunEachOnce"), "1");
}

TEST_F(StationRun, StartOpensWithAbortZAxisCheckAndFeedRate) {
    ThreeEntries();
    const size_t before = sent_.size();
    StartFromRow1();
    const auto got = SentSince(before);
    ASSERT_GE(got.size(), 7u);
    // Start opens with &1A, I300 and the feed rate &1%100, then the homing sequence.
    EXPECT_EQ((std::vector<std::string>(got.begin(), got.begin() + 7)),
              (std::vector<std::string>{"&1A", "I300", "&1%100", "^A", "^D", "&1A", "&1B900R"}));
}

TEST_F(StationRun, MachineMessageWordLampsAndPlotColour) {
    LoadStation();
    station_->Poll().MsgTick();
    // With M5 at 0 the plot is blue. 32 is bit 5: row 5%6+1 = 6, column 5/6+1 = 1. The plot turns
    // red, and with bit 3 clear there is no restart.
    EXPECT_EQ(station_->Poll().PlotColour(), kPlotBlue);
    Engine().SetVar('M', 5, 32);
    station_->Poll().MsgTick();
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(6, 1), lamps::On) << "bit 5: column 1, row 6";
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(5, 1), lamps::Off);
    EXPECT_EQ(station_->Poll().PlotColour(), kPlotRed);
    EXPECT_FALSE(station_->Streaming().State().ReStart);
    // 1<<23 is bit 23: row 23%6+1 = 6, column 23/6+1 = 4. With bit 5 off again the plot is blue.
    Engine().SetVar('M', 5, 1 << 23);
    station_->Poll().MsgTick();
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(6, 1), lamps::Off);
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(6, 4), lamps::On) << "bit 23: column 4, row 6";
    EXPECT_EQ(station_->Poll().PlotColour(), kPlotBlue);
}

// A blank active row starts from row 1 without asking; blank rows are passed over within the
// tick; a lone entry on one field is reloaded at each end of program with "P5=0".
TEST_F(StationRun, ALoneEntryBelowBlankRowsFromABlankActiveRow) {
    LoadStation();
    int scrolledTo = 0;
    // Records the row the list asks to scroll to.
    QObject::connect(&station_.get()->List(), &RunListControl::scrollRunListRequested,
                     [&](int row) { scrolledTo = row; });
    SetRow(3, "A.NC", "M");
    station_->List().Cells().SetActive(3, ColProgram);
    station_->List().CellLeft();
    // Row 5 is blank, so Start asks nothing and scrolls to row 1. The tick passes over blank rows
    // 1 and 2 to load row 3.
    station_->List().Cells().SetActive(5, ColProgram);
    const size_t asked = prompts_.Asked().size();
    station_->Run().Start();
    EXPECT_EQ(prompts_.Asked().size(), asked) << "blank active row: no question";
    EXPECT_EQ(scrolledTo, 1);
    Tick();
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 3);
    EXPECT_TRUE(Sent("P5=0"));
    EXPECT_TRUE(Sent("P3=0 P13=0"));
    // Each load sends close open rot. Reaching row 3 again adds more, so the lone entry is
    // reloaded.
    const int loads = Count("close open rot");
    ASSERT_GT(TickUntilLoadOf(3), 0);
    EXPECT_GT(Count("close open rot"), loads);
}

} // namespace kvn::test
