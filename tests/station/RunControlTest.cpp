// Run controls against the virtual controller: a run starts sound or not at all, Stop can end
// it at every moment, and the Compile button and the parking boxes keep their promises.
#include "StationFixture.h"

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "runlist/RunListFiles.h"
#include "util/Numbers.h"

namespace kvn::test {

namespace {

// Adds to StationFixture the helpers these tests share: building a run list, staging a stale or
// deleted program B, and reading back the last prompt and the log.
class RunControl : public StationFixture {
  protected:
    // Rows 1..n from (program, field) pairs, headers read, row 1 active.
    void List(const std::vector<std::pair<std::string, std::string>>& rows) {
        // Each row is set, made active at its program cell and then left with CellLeft. Row 1 is
        // made active last because Start begins from the active row.
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            SetRow(row, rows[i].first, rows[i].second);
            station_->List().Cells().SetActive(row, ColProgram);
            station_->List().CellLeft();
        }
        station_->List().Cells().SetActive(1, ColProgram);
    }

    // A on field S, B on FA and C on T, so each row gets its own compiled file.
    void ThreeEntries() {
        LoadStation();
        List({{"A.NC", "S"}, {"B.NC", "FA"}, {"C.NC", "T"}});
    }

    // Makes B's compiled file older than B, so that its load waits (while a compilation runs
    // elsewhere: see InsideACompilation), and ticks until it does.
    void WaitForStaleB() {
        // Backdating B's compiled file an hour behind its source makes it stale, so B's load has
        // to wait for a fresh compilation.
        const fs::path b = home_ / "programs/CMP/B.NC.CP10";
        fs::last_write_time(b,
                            fs::last_write_time(home_ / "programs/B.NC") - std::chrono::hours(1));
        // Up to 40 ticks, stopping as soon as the streaming waits; row 2 must then be the run row.
        for (int i = 0; i < 40 && !station_->Streaming().State().WaitingForCompiled; ++i)
            Tick();
        ASSERT_TRUE(station_->Streaming().State().WaitingForCompiled);
        ASSERT_EQ(station_->List().RunRow(), 2);
    }

    // Both the source and the compiled file go, so B cannot be loaded in any way.
    void DeleteB() {
        fs::remove(home_ / "programs/B.NC");
        fs::remove(home_ / "programs/CMP/B.NC.CP10");
    }

    // Only valid once at least one prompt has been asked.
    const ScriptedPrompts::Prompt& LastPrompt() const { return prompts_.Asked().back(); }
    bool Logged(const std::string& text) const {
        return station_->Log().Text().find(text) != std::string::npos;
    }
};

} // namespace

// ---- a run starts sound or not at all ----

TEST_F(RunControl, UnknownFieldCodesAreNamedAtStartAndNeverRun) {
    LoadStation();
    List({{"A.NC", "QQ"}, {"B.NC", "s"}});
    // The flag is normally set by a list load; List() alone does not set it.
    station_->Run().SetStartEnabled(true); // as loading a list does
    size_t mark = sent_.size();
    station_->Run().Start();
    // One prompt only, a Notice, because nothing is runnable and there is nothing to ask. The
    // lowercase "s" counts as unknown, like "QQ".
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(LastPrompt().title, "Notice");
    EXPECT_EQ(LastPrompt().text, "   Nothing to run...   \n\nField code not known\n\n# 1   " +
                                     Programs() + "A.NC   \"QQ\"\n# 2   " + Programs() +
                                     "B.NC   \"s\"");
    EXPECT_FALSE(station_->Streaming().TimerActive());
    // Counting from mark proves the refused Start sent nothing at all.
    EXPECT_TRUE(SentSince(mark).empty()) << "the controller is not touched";

    // With a runnable row beside it, the operator is asked; the bad row is passed over.
    SetRow(3, "C.NC", "T");
    // Answers the "RUN ANYWAY?" question that row 3 makes possible.
    prompts_.Push(PromptAnswer::Yes);
    station_->Run().Start();
    EXPECT_NE(LastPrompt().text.find("# 1   " + Programs() + "A.NC   \"QQ\""), std::string::npos);
    EXPECT_NE(LastPrompt().text.find("---RUN ANYWAY?---"), std::string::npos);
    ASSERT_TRUE(station_->Streaming().TimerActive());
    Tick(3);
    // After three ticks the loaded row is 3: rows 1 and 2 were passed over.
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 3);
}

TEST_F(RunControl, LoadingAListNamesItsUnknownFieldCodes) {
    LoadStation();
    Grid list = MakeRunListGrid();
    list.SetText(1, ColPath, Programs());
    list.SetText(1, ColProgram, "A.NC");
    list.SetText(1, ColField, "QQ");
    list.SetText(2, ColPath, Programs());
    list.SetText(2, ColProgram, "B.NC");
    list.SetText(2, ColField, "S");
    // SaveRunList returns an optional error, so no value means the file was written.
    ASSERT_FALSE(SaveRunList(list, (home_ / "runlists").string(), "odd").has_value());
    const size_t asked = prompts_.Asked().size();
    ASSERT_TRUE(station_->List().LoadNamed("odd"));
    // Loading adds exactly one prompt, which names only the unknown row.
    ASSERT_EQ(prompts_.Asked().size(), asked + 1);
    EXPECT_EQ(LastPrompt().text, "Field code not known\n\n# 1   " + Programs() +
                                     "A.NC   \"QQ\"\n\nThese rows are not run.");

    list.SetText(1, ColField, "FS");
    ASSERT_FALSE(SaveRunList(list, (home_ / "runlists").string(), "good").has_value());
    ASSERT_TRUE(station_->List().LoadNamed("good"));
    EXPECT_EQ(prompts_.Asked().size(), asked + 1) << "a sound list loads without a word";
}

TEST_F(RunControl, EveryMissingProgramIsNamedAtStart) {
    LoadStation();
    List({{"A.NC", "S"}, {"GONE1.NC", "S"}, {"B.NC", "S"}, {"GONE2.NC", "A"}});
    // Answering No to the single prompt, which names every missing row, leaves the run unstarted.
    prompts_.Push(PromptAnswer::No);
    station_->Run().Start();
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(LastPrompt().text, "At least one file not found\n\n# 2   " + Programs() +
                                     "GONE1.NC\n# 4   " + Programs() +
                                     "GONE2.NC\n\n   ---RUN ANYWAY?---");
    EXPECT_FALSE(station_->Streaming().TimerActive());
}

// A Start pressed while a run is under way, or while the Compile button works, comes to
// nothing (a scanned label presses Start whatever the buttons show).
TEST_F(RunControl, StartDoesNothingDuringARunOrACompilation) {
    ThreeEntries();
    station_->Run().Start();
    Tick();
    // A running Start disables itself, so the second Start below acts only as a key or label
    // would.
    ASSERT_FALSE(station_->Run().StartEnabled());
    size_t mark = sent_.size();
    station_->Run().Start();
    EXPECT_TRUE(SentSince(mark).empty()) << "during a run";
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 1);
    station_->Run().Stop();

    ASSERT_TRUE(station_->Run().StartEnabled());
    bool pressed = false, quiet = false;
    // The hook runs on each pump. The pressed guard makes Start go once, at the first pump while
    // the Compile button is compiling, and what it sent is recorded at that moment.
    onPump_ = [&] {
        if (pressed || !station_->Compiler().Compiling()) return;
        pressed = true;
        mark = sent_.size();
        station_->Run().Start();
        quiet = SentSince(mark).empty();
    };
    // Answers the compile question so the compilation, and with it the pumps, actually happen.
    prompts_.Push(PromptAnswer::Yes); // "Compile List entry 1 ?"
    station_->Run().CompileButton();
    onPump_ = nullptr;
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(quiet) << "during the Compile button's compilation";
    EXPECT_FALSE(station_->Streaming().TimerActive());
}

// ---- Stop can end a run at every moment ----

TEST_F(RunControl, StopIsEnabledFromTheHomingWaitOnAndF3ThereEndsStart) {
    ThreeEntries();
    // A home delay this long keeps Start inside its homing wait, pumping, so the third pump can
    // check Stop and press F3 from within the wait.
    Engine().SetHomeDelayMs(1e9);
    bool stopEnabledInWait = false;
    int pumps = 0;
    onPump_ = [&] {
        if (++pumps != 3) return;
        stopEnabledInWait = station_->Run().StopEnabled();
        station_->KeyDown(Qt::Key_F3, Qt::NoModifier, station_->BaseKeyContext());
    };
    station_->Run().Start();
    onPump_ = nullptr;
    EXPECT_TRUE(stopEnabledInWait);
    EXPECT_FALSE(station_->Streaming().TimerActive());
    // An Escape during homing marks it aborted (see the homing test); F3 must end the wait as an
    // ordinary Stop instead.
    EXPECT_FALSE(station_->Run().HomingAborted()) << "an explicit Stop, not a stray key";
    EXPECT_FALSE(station_->Run().StopEnabled());
    EXPECT_TRUE(station_->Run().StartEnabled());
    EXPECT_TRUE(Sent("ENA PLC 5"));
    // Start got as far as sending "ENA PLC 5" and never reached "P12= 1".
    EXPECT_FALSE(Sent("P12= 1")) << "the compile loop never ran";

    // Homed at once: Stop is on from the Start, before any program has been loaded.
    Engine().SetHomeDelayMs(100);
    station_->Run().Start();
    ASSERT_TRUE(station_->Streaming().TimerActive());
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 0);
    EXPECT_TRUE(station_->Run().StopEnabled());
    station_->KeyDown(Qt::Key_F3, Qt::NoModifier, station_->BaseKeyContext());
    EXPECT_FALSE(station_->Streaming().TimerActive());
}

TEST_F(RunControl, F9AndListLoadingDoNothingDuringARun) {
    ThreeEntries();
    // An empty list is saved first so the load attempt at the end has a real file to open.
    ASSERT_FALSE(
        SaveRunList(MakeRunListGrid(), (home_ / "runlists").string(), "empty").has_value());
    int dialogs = 0;
    QObject::connect(&station_.get()->List(), &RunListControl::runListDialogRequested,
                     [&](bool) { ++dialogs; });
    station_->KeyDown(Qt::Key_F9, Qt::NoModifier, station_->BaseKeyContext());
    EXPECT_EQ(dialogs, 1) << "idle: F9 opens the dialog";

    station_->Run().Start();
    Tick();
    ASSERT_EQ(station_->List().RunRow(), 1);
    // F9 is neither mapped to the load dialog during a run nor does it open one.
    const KeyResult r = station_->KeyDown(Qt::Key_F9, Qt::NoModifier, station_->BaseKeyContext());
    EXPECT_FALSE(r.Has(KeyAction::LoadRunListDialog));
    EXPECT_EQ(dialogs, 1);
    station_->KeyDown(Qt::Key_F10, Qt::NoModifier, station_->BaseKeyContext());
    EXPECT_EQ(dialogs, 2) << "Save stays enabled";

    // A dialog left open from before the run cannot load over it either.
    EXPECT_FALSE(station_->List().LoadNamed("empty"));
    EXPECT_EQ(LastPrompt().text, "Cannot Load while Program is Running.");
    EXPECT_EQ(station_->List().Cells().Text(1, ColProgram), "A.NC");
    EXPECT_FALSE(station_->Run().StartEnabled());
}

// ---- programs that go away during a run ----

TEST_F(RunControl, AProgramDeletedBeforeItsLoadIsNamedAndPassedOver) {
    ThreeEntries();
    station_->Run().Start();
    Tick();
    // B goes after the first tick, so it is missing only when its turn comes.
    DeleteB();
    ASSERT_GT(TickUntilLoadOf(3), 0);
    EXPECT_TRUE(Logged("Program not found, row 2 skipped: " + Programs() + "B.NC"));
}

TEST_F(RunControl, AProgramDeletedWhileItsLoadWaitsIsPassedOver) {
    ThreeEntries();
    station_->Run().Start();
    Tick();
    // Inside a running compilation B's load waits as stale; deleting B there must end the wait and
    // skip row 2.
    InsideACompilation([&] {
        WaitForStaleB();
        DeleteB();
        Tick();
    });
    EXPECT_FALSE(station_->Streaming().State().WaitingForCompiled);
    EXPECT_TRUE(Logged("row 2 skipped"));
    EXPECT_NE(station_->List().RunRow(), 2);
    ASSERT_GT(TickUntilLoadOf(3), 0);
}

TEST_F(RunControl, ARunWithNothingLeftToLoadStops) {
    LoadStation();
    List({{"A.NC", "S"}});
    station_->Run().Start();
    Tick();
    ASSERT_EQ(station_->List().RunRow(), 1);
    // Removing the only program and its compiled file leaves nothing loadable. Up to 80 ticks are
    // run until the streaming stops itself, after which both Start and Stop are off.
    fs::remove(home_ / "programs/A.NC");
    fs::remove(home_ / "programs/CMP/A.NC.CP3");
    for (int i = 0; i < 80 && station_->Streaming().TimerActive(); ++i)
        Tick();
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_FALSE(station_->Run().StopEnabled());
    EXPECT_FALSE(station_->Run().StartEnabled());
    EXPECT_TRUE(Logged("No program of the list can be loaded: the run has stopped."));
}

// Every load of a program starts the count of passed-over rows afresh, so a repeating list
// passes over a missing program on every round and goes on.
TEST_F(RunControl, AMissingProgramIsPassedOverOnEveryRound) {
    LoadStation();
    List({{"A.NC", "S"}, {"GONE.NC", "S"}});
    // GONE.NC is named at Start; Yes runs the list anyway.
    prompts_.Push(PromptAnswer::Yes); // "---RUN ANYWAY?---"
    station_->Run().Start();
    Tick();
    ASSERT_EQ(station_->Streaming().State().LoadedRow, 1);
    // Two rounds in turn get back to row 1 within 120 ticks each, with the timer still on and no
    // "nothing left" message logged.
    for (int round = 1; round <= 2; ++round)
        ASSERT_GT(TickUntilLoadOf(1, 120), 0) << "round " << round;
    EXPECT_TRUE(station_->Streaming().TimerActive());
    EXPECT_FALSE(Logged("No program of the list can be loaded"));
}

// The streaming passes over every row it cannot load within one tick, so a lone entry whose
// program is away ends the run at once, naming the row, instead of sitting on it.
TEST_F(RunControl, ALoneEntryWhoseProgramIsAwayEndsTheRunNamingIt) {
    LoadStation();
    List({{"A.NC", "S"}});
    station_->Run().Start();
    Tick();
    ASSERT_EQ(station_->Streaming().State().LoadedRow, 1);
    const fs::path program = home_ / "programs/A.NC", away = home_ / "A.NC.away";
    // The program is renamed rather than deleted: it is away, not gone, and the run still ends at
    // once.
    fs::rename(program, away);
    for (int i = 0; i < 40 && station_->Streaming().TimerActive(); ++i)
        Tick();
    EXPECT_TRUE(Logged("row 1 skipped"));
    EXPECT_TRUE(Logged("No program of the list can be loaded"));
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_FALSE(station_->Run().StopEnabled());
}

TEST_F(RunControl, StopDuringTheWaitForACompiledFileThenStartRunsTheChosenRow) {
    ThreeEntries();
    station_->Run().Start();
    Tick();
    // Stop is pressed while the streaming waits for B's stale compiled file; a later Start must
    // not carry that wait over.
    InsideACompilation([&] {
        WaitForStaleB();
        station_->Run().Stop();
    });
    station_->List().Cells().SetActive(3, ColProgram);
    // Answers "Start with item 3", the question asked because the active row is not row 1.
    prompts_.Push(PromptAnswer::Yes); // "Start with item 3"
    station_->Run().Start();
    Tick();
    EXPECT_EQ(station_->Streaming().State().LoadedRow, 3);
    EXPECT_EQ(station_->List().RunRow(), 3);
}

// ---- homing ----

// A machine whose system messages know the home bits of X and Y only.
TEST_F(RunControl, HomingNeedsZOnlyWhenTheMachineHasIt) {
    // An empty Msg3 leaves the machine without a Z home bit.
    WriteIni("SystemMessages", "Msg3", "");
    ThreeEntries();
    // I300 decides whether Z is present: when it is 0 the X and Y bits suffice; when it is 1
    // homing cannot complete, and Escape on the 30th pump aborts the wait.
    const std::pair<int, bool> cases[] = {{0, true}, {1, false}}; // I300, homing completes
    for (const auto& [i300, completes] : cases) {
        Engine().SetVar('I', 300, i300);
        int pumps = 0;
        onPump_ = [&] {
            if (++pumps == 30) station_->KeyDown(Qt::Key_Escape, {}, station_->BaseKeyContext());
        };
        station_->Run().Start();
        onPump_ = nullptr;
        EXPECT_EQ(station_->Run().ZAxisPresent(), i300 != 0);
        // Only the X and Y home bits (mask 3) are set in both cases.
        EXPECT_EQ(station_->Poll().HomedMask(), 3);
        EXPECT_EQ(station_->Run().HomingComplete(), completes) << i300;
        EXPECT_EQ(station_->Streaming().TimerActive(), completes) << i300;
        EXPECT_EQ(station_->Run().HomingAborted(), !completes) << i300;
        station_->Run().Stop();
        // A Start clears the aborted mark, so the next case begins clean.
        if (station_->Run().HomingAborted()) station_->Run().Start(); // clears the mark
    }
}

// ---- parking boxes ----

TEST_F(RunControl, ParkingBoxesAreStoredAndComeBackAtStartUp) {
    struct Case {
        const char* key;
        bool x, y;
        const char* p80;
    };
    for (const Case& c :
         {Case{"ParkX", false, true, "P80= 2"}, Case{"ParkY", true, false, "P80= 1"}}) {
        // Both boxes are stored on, then the case's box is stored off, before a new Station reads
        // them at Load. The command log and pump hook must be attached again to the new Station.
        WriteIni("Preferences", "ParkX", "1");
        WriteIni("Preferences", "ParkY", "1");
        WriteIni("Preferences", c.key, "0");
        sent_.clear();
        station_ = std::make_unique<Station>(*link_, prompts_);
        station_->SetCommandLog([this](const std::string& cmd) { sent_.push_back(cmd); });
        station_->SetPumpHook([this] { Pump(); });
        station_->Load();
        EXPECT_EQ(station_->Run().ParkX(), c.x) << c.key;
        EXPECT_EQ(station_->Run().ParkY(), c.y) << c.key;
        // Each combination sends its own P80 value at start-up; the test expects 2 with X off, 1
        // with Y off and 3 with both on.
        EXPECT_TRUE(Sent(c.p80)) << c.key;

        // The box clicked on again is stored.
        const size_t mark = sent_.size();
        if (!c.x) station_->Run().SetParkX(true);
        if (!c.y) station_->Run().SetParkY(true);
        EXPECT_EQ(ReadIni("Preferences", c.key), "1");
        // Ticking the cleared box again stores "1" and sends exactly one command.
        EXPECT_EQ(SentSince(mark), std::vector<std::string>{"P80= 3"});
    }
}

// ---- the run list keeps the keyboard ----

TEST_F(RunControl, TheRunListTakesTheFocusAfterEachRunControl) {
    ThreeEntries();
    int requests = 0;
    QObject::connect(&station_.get()->List(), &RunListControl::focusRunListRequested,
                     [&] { ++requests; });
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Run Each Once", [&] { station_->Run().SetRunOnce(true); }},
        {"Head Parking X", [&] { station_->Run().SetParkX(false); }},
        {"Head Parking Y", [&] { station_->Run().SetParkY(false); }},
        {"Start", [&] { station_->Run().Start(); }},
        {"Stop", [&] { station_->Run().Stop(); }},
    };
    // Every control must ask for the run-list focus at least once; requests is reset before each
    // press.
    for (const auto& [what, press] : cases) {
        requests = 0;
        press();
        EXPECT_GT(requests, 0) << what;
    }
}

// ---- the Compile button ----

TEST_F(RunControl, CompileButtonRefusesTheExecutingEntry) {
    ThreeEntries();
    station_->Run().Start();
    Tick();
    ASSERT_EQ(station_->List().RunRow(), 1);
    ASSERT_EQ(station_->List().Cells().ActiveRow(), 1);
    const size_t asked = prompts_.Asked().size();
    // The active row is the executing row, so the button answers with a plain message rather than
    // a question.
    station_->Run().CompileButton();
    ASSERT_EQ(prompts_.Asked().size(), asked + 1);
    EXPECT_EQ(LastPrompt().kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(LastPrompt().text, "This program currently executing.");
}

TEST_F(RunControl, CompileButtonFromABlankRowCompilesRowOneAndIsOffWhileItWorks) {
    ThreeEntries();
    // Row 7 is blank; the Compile button falls back to row 1.
    station_->List().Cells().SetActive(7, ColField);
    bool enabledDuring = true, btnCompDuring = false;
    onPump_ = [&] {
        if (station_->Compiler().Compiling()) {
            enabledDuring = enabledDuring && station_->Run().CompileEnabled();
            btnCompDuring = station_->Run().CompileButtonBusy();
        }
    };
    prompts_.Push(PromptAnswer::Yes);
    station_->Run().CompileButton();
    onPump_ = nullptr;
    // The prompt text has two spaces before the number.
    EXPECT_EQ(LastPrompt().text, "Compile List entry  1 ? ");
    EXPECT_EQ(station_->List().Cells().ActiveRow(), 1);
    // The active cell moves to row 1 but keeps its column.
    EXPECT_EQ(station_->List().Cells().ActiveCol(), ColField);
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/A.NC.CP3"));
    // The hook saw the button disabled and marked busy while the compiler was compiling; both
    // flags are restored once it finishes.
    EXPECT_FALSE(enabledDuring) << "the button is off during the compilation";
    EXPECT_TRUE(btnCompDuring);
    EXPECT_TRUE(station_->Run().CompileEnabled());
    EXPECT_FALSE(station_->Run().CompileButtonBusy());
}

} // namespace kvn::test
