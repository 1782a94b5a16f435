// Start-up, shut-down, run-list editing, named lists, controller initialisation and the
// function editor, each against the virtual controller.
#include "StationFixture.h"

#include "platform/AtomicFile.h"
#include "platform/GridFile.h"

namespace kvn::test {

using StationOps = StationFixture;

// Stores ParkX 0 and Simulate motion, and saves a one-row list as 0LastList in the runlists
// folder, so Load has settings to apply and a list to restore.
TEST_F(StationOps, StartUpReadsSettingsInitialisesAndLoadsTheLastList) {
    WriteIni("Preferences", "ParkX", "0");
    WriteIni("StartUp", "Motion", "Simulate");
    Grid last = MakeRunListGrid();
    last.SetText(1, ColPath, Programs());
    last.SetText(1, ColProgram, "A.NC");
    last.SetText(1, ColField, "FS");
    ASSERT_TRUE(SaveGridFile(last, (home_ / "runlists/0LastList").string()));

    LoadStation();
    EXPECT_TRUE(Sent("P80= 2")) << "a stored box differing from its default runs its click";
    // With Simulate motion the title ends in "Simulated Motion" after three spaces here.
    // SimulateButton below gives six spaces, and each test pins its own spacing exactly.
    EXPECT_EQ(station_->Title(), "Korvane Machine Control   Simulated Motion");
    // A fresh virtual controller reports itself reset: start-up initialises it.
    EXPECT_EQ(Count("$$$***"), 1);
    // Initialisation downloads the Tmp file from the functions folder.
    EXPECT_TRUE(Sent("download " + (home_ / "functions/Tmp").string()));
    // After initialisation M999 holds 171. ControllerResetReinitialisesOnceAfterSixPolls shows
    // that polls which keep reading another value initialise again.
    EXPECT_EQ(Engine().Var('M', 999), 171);
    EXPECT_FALSE(ReadIni("StartUp", "MotorInit").empty());
    EXPECT_TRUE(station_->Run().ZAxisPresent());
    // Row 1 comes back from 0LastList, and loading a list enables Start.
    EXPECT_EQ(station_->List().Cells().Text(1, ColProgram), "A.NC");
    EXPECT_TRUE(station_->Run().StartEnabled());
    EXPECT_TRUE(station_->Poll().MessagePollActive());
    // Texts come from the fixture's demo definitions. RESTART at row 4, column 1 is M103 (bit 3 of
    // M5), and AIR PRESSURE LOW sits at row 1, column 1.
    EXPECT_EQ(station_->Poll().MsgSys().Text(1, 1), "X Axis Homed");
    EXPECT_EQ(station_->Poll().Msgs().Text(4, 1), "RESTART");
    EXPECT_EQ(station_->Poll().Msgs().Text(1, 1), "AIR PRESSURE LOW");
    // FunPath keeps its trailing slash, so callers append file names directly, as FunPath() +
    // "IO_Definitions" does in StatusPollTest.
    EXPECT_EQ(station_->FunPath(), (home_ / "functions").string() + "/");

    // The mark limits the check to what Unload sends: at least three commands, opening with ^A and
    // ending with M44=0 M45=0.
    const size_t mark = sent_.size();
    station_->Unload();
    const auto got = SentSince(mark);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front(), "^A");
    EXPECT_EQ(got.back(), "M44=0 M45=0");
}

// The System tab stops the message poll and another tab restarts it. Prompts pause it too, which
// the probe checks from inside a prompt.
TEST_F(StationOps, PollPausesOnTheSystemTabAndAroundQuestions) {
    LoadStation();
    station_->TabChanged(MainTab::System);
    EXPECT_FALSE(station_->Poll().MessagePollActive());
    station_->TabChanged(MainTab::Manual);
    EXPECT_TRUE(station_->Poll().MessagePollActive());

    // Starts true, so the final false proves Message ran and saw the poll stopped. YesNo and
    // YesNoCancel answer without recording anything.
    bool activeDuringPrompt = true;
    struct Probe : OperatorPrompts {
        Station* s = nullptr;
        bool* seen = nullptr;
        void Message(const std::string&, const std::string&) override {
            *seen = s->Poll().MessagePollActive();
        }
        PromptAnswer YesNo(const std::string&, const std::string&) override {
            return PromptAnswer::No;
        }
        PromptAnswer YesNoCancel(const std::string&, const std::string&) override {
            return PromptAnswer::Cancel;
        }
    } probe;
    // A second Station on the same link uses the probe as its prompts. The probe's s and seen are
    // set after construction because the probe has to exist first.
    Station other(*link_, probe);
    probe.s = &other;
    probe.seen = &activeDuringPrompt;
    // Enabling the poll first gives the prompts something to pause.
    other.Poll().SetMessagePollEnabled(true);
    other.List().ClearButton(); // asks; No
    other.List().DeleteKey(false);
    other.SetPaths("programs", "functions", "runlists");
    // An empty name is refused with a Message (see NamedLists), and Message is the call that
    // records the poll state.
    other.List().SaveNamed("");
    EXPECT_FALSE(activeDuringPrompt);
    // Once the prompt has returned, the poll is running again.
    EXPECT_TRUE(other.Poll().MessagePollActive());
}

// Row 2 gets field FS. Leaving its field cell sends code 3 as P2 between two P4 writes, and stores
// FS so that an unchanged code is not sent twice.
TEST_F(StationOps, LeavingTheFieldCellOfTheNextRowAnnouncesTheField) {
    LoadStation();
    SetRow(2, "A.NC", "FS");
    station_->List().Cells().SetActive(2, ColField);
    size_t mark = sent_.size();
    station_->List().CellLeft();
    EXPECT_EQ(SentSince(mark), (std::vector<std::string>{"P4=3", "P4=0 P2= 3 P4=1"}));
    EXPECT_EQ(station_->List().LastFieldSent(), "FS");
    mark = sent_.size();
    station_->List().CellLeft();
    EXPECT_TRUE(SentSince(mark).empty()) << "the same code again sends nothing";

    // Leaving another cell completes the row from the program's header.
    station_->List().Cells().SetActive(2, ColProgram);
    station_->List().CellLeft();
    // The description and thickness come from the header of the fixture's A.NC.
    EXPECT_EQ(station_->List().Cells().Text(2, ColDescription), "PANEL A.NC");
    EXPECT_EQ(station_->List().Cells().Text(2, ColThick), "18");
    EXPECT_TRUE(station_->Run().StartEnabled());

    // A file without a header is refused with a message, and its program cell is emptied.
    WriteProgram("BAD.NC", "G90 X1\n(no header)\n");
    SetRow(3, "BAD.NC", "S");
    station_->List().Cells().SetActive(3, ColPath);
    station_->List().CellLeft();
    EXPECT_EQ(prompts_.Asked().back().text, "Not a proper program file");
    EXPECT_EQ(station_->List().Cells().Text(3, ColProgram), "");
}

// With an item pending on the active row, one message-poll tick completes the row from the header
// and clears the flag.
TEST_F(StationOps, ItemPendingIsCompletedByThePoll) {
    LoadStation();
    SetRow(4, "B.NC", "S");
    station_->List().Cells().SetActive(4, ColProgram);
    station_->List().SetItemPending(true);
    station_->Poll().MsgTick();
    EXPECT_FALSE(station_->List().ItemPending());
    EXPECT_EQ(station_->List().Cells().Text(4, ColDescription), "PANEL B.NC");
}

// DeleteKey(false) removes or blanks the active entry after a Yes, DeleteKey(true) takes the clear
// path, and InsertKey opens a blank row.
TEST_F(StationOps, DeleteInsertAndClear) {
    LoadStation();
    SetRow(1, "A.NC", "S");
    SetRow(2, "B.NC", "S");
    // Only row 2 has a width, which makes it the loaded entry that DeleteKey blanks instead of
    // removing.
    station_->List().Cells().SetText(2, ColWidth, "400");
    SetRow(3, "C.NC", "S");
    Grid& g = station_->List().Cells();

    g.SetActive(1, ColPath);
    prompts_.Push(PromptAnswer::Yes);
    station_->List().DeleteKey(false);
    EXPECT_EQ(prompts_.Asked().back().text, "Delete this entry? ");
    EXPECT_EQ(prompts_.Asked().back().title, "Query");
    EXPECT_EQ(g.Text(1, ColProgram), "B.NC") << "a row without a width is removed";
    EXPECT_EQ(g.Text(2, ColProgram), "C.NC");
    // Column 0 holds the row numbers, which are renumbered after the removal.
    EXPECT_EQ(g.Text(1, 0), "1");
    // Far rows still offer 13 field choices after the rows shift up.
    EXPECT_EQ(g.DropDownItems(50, ColField).size(), 13u);

    // Row 1 now holds B.NC, the entry with a width, so this delete blanks it and C.NC stays in row
    // 2.
    prompts_.Push(PromptAnswer::Yes);
    station_->List().DeleteKey(false);
    EXPECT_EQ(g.Text(1, ColProgram), "") << "a loaded entry is only blanked";
    EXPECT_EQ(g.Text(2, ColProgram), "C.NC");

    g.SetActive(2, ColPath);
    // InsertKey at row 2 pushes C.NC down to row 3.
    station_->List().InsertKey();
    EXPECT_EQ(g.Text(2, ColProgram), "");
    EXPECT_EQ(g.Text(3, ColProgram), "C.NC");

    // The executing row is protected, and Clear waits for the run to end.
    SetRow(1, "A.NC", "S");
    station_->Run().SetStartEnabled(true);
    station_->Run().Start();
    // One tick loads row 1, which becomes the running row.
    Tick();
    ASSERT_EQ(station_->List().RunRow(), 1);
    g.SetActive(1, ColPath);
    // Both refusals are plain messages. Exactly two prompts are added, neither takes a scripted
    // answer, and row 1 keeps A.NC.
    const size_t asked = prompts_.Asked().size();
    station_->List().DeleteKey(false);
    EXPECT_EQ(prompts_.Asked().back().text, "This program currently executing.");
    station_->List().DeleteKey(true);
    EXPECT_EQ(prompts_.Asked().back().text, "Cannot Clear while Program is Running.");
    EXPECT_EQ(prompts_.Asked().size(), asked + 2);
    EXPECT_EQ(g.Text(1, ColProgram), "A.NC");

    // Clear needs the run stopped. Afterwards every row is empty and Start is disabled.
    station_->Run().Stop();
    prompts_.Push(PromptAnswer::Yes);
    station_->List().ClearButton();
    EXPECT_EQ(prompts_.Asked().back().text, "Clear all entries? ");
    EXPECT_EQ(g.Text(1, ColProgram), "");
    EXPECT_EQ(g.Text(3, ColProgram), "");
    EXPECT_FALSE(station_->Run().StartEnabled());
}

// Names are checked before any file is written. An empty name is refused with a message, and
// "../outside" creates nothing beside the home folder.
TEST_F(StationOps, NamedLists) {
    LoadStation();
    SetRow(1, "A.NC", "S");
    EXPECT_FALSE(station_->List().SaveNamed(""));
    EXPECT_EQ(prompts_.Asked().back().kind, ScriptedPrompts::Kind::Message);
    EXPECT_FALSE(station_->List().SaveNamed("../outside"));
    EXPECT_FALSE(fs::exists(home_ / "outside"));
    ASSERT_TRUE(station_->List().SaveNamed("Mine"));
    EXPECT_EQ(station_->List().LstName(), "Mine");

    station_->List().Cells().ClearData();
    station_->Run().SetStartEnabled(false);
    // The list saved as Missing names GONE.NC, a program with no file.
    SetRow(1, "GONE.NC", "S");
    ASSERT_TRUE(station_->List().SaveNamed("Missing"));
    ASSERT_TRUE(station_->List().LoadNamed("Mine"));
    EXPECT_EQ(station_->List().Cells().Text(1, ColProgram), "A.NC");
    ASSERT_TRUE(station_->List().LoadNamed("Missing"));
    EXPECT_TRUE(station_->Run().StartEnabled()) << "loading enables Start even for missing files";
    // Names lists the saved lists, here in this order.
    EXPECT_EQ(station_->List().Names(), (std::vector<std::string>{"Mine", "Missing"}));

    // One scripted Yes is pushed. DeleteNamed returns how many lists it removed, here both, so
    // none is left.
    prompts_.Push(PromptAnswer::Yes);
    EXPECT_EQ(station_->List().DeleteNamed({"Missing", "Mine"}), 2);
    EXPECT_EQ(prompts_.Asked().back().text, "Delete this List?");
    EXPECT_EQ(prompts_.Asked().back().title, "List Querry");
    EXPECT_TRUE(station_->List().Names().empty());
}

// A list name with no file is refused with a message. inits holds the initialisations so far,
// counted by "$$$***".
TEST_F(StationOps, ControllerInitialisationAndTheFunctionEditor) {
    LoadStation();
    EXPECT_FALSE(station_->Setup().InitializeController("NoSuchList"));
    EXPECT_EQ(prompts_.Asked().back().kind, ScriptedPrompts::Kind::Message);
    const int inits = Count("$$$***");

    // SimulateButton stores Simulate, changes the title and writes a Tmp file that includes
    // Sim_Motors from the functions folder.
    station_->Setup().SimulateButton();
    EXPECT_EQ(station_->Title(), "Korvane Machine Control      Simulated Motion");
    EXPECT_EQ(ReadIni("StartUp", "Motion"), "Simulate");
    const auto tmp = ReadWholeFile((home_ / "functions/Tmp").string());
    ASSERT_TRUE(tmp.has_value());
    EXPECT_NE(tmp->find("#include\"" + (home_ / "functions/Sim_Motors").string() + "\""),
              std::string::npos);

    // Shift+F5 from any tab: LOADER, normal motion, the plain title.
    KeyContext ctx = station_->BaseKeyContext();
    ctx.tab = MainTab::Parameters;
    station_->KeyDown(Qt::Key_F5, Qt::ShiftModifier, ctx);
    EXPECT_EQ(station_->Title(), "Korvane Machine Control");
    EXPECT_EQ(ReadIni("StartUp", "Motion"), "Normal");
    // Two more initialisations: one from SimulateButton and one from Shift+F5.
    EXPECT_EQ(Count("$$$***"), inits + 2);
    // Finds the last "$$$***" by searching from twelve commands before the end. That
    // initialisation's final command is I300, and m999=171 and enable plc 3 went out as well.
    const size_t last = static_cast<size_t>(Find("$$$***", static_cast<int>(sent_.size()) - 12));
    EXPECT_EQ(SentSince(last).back(), "I300");
    EXPECT_TRUE(Sent("m999=171"));
    EXPECT_TRUE(Sent("enable plc 3"));

    // The editor.
    EXPECT_FALSE(station_->Setup().FunctionSave()) << "nothing loaded: refused";
    // Loading Homing puts its name in the caption. Once its text has changed, loading
    // IO_Definitions asks exactly once whether to save.
    station_->Setup().FunctionLoad("Homing");
    EXPECT_EQ(station_->Setup().FunctionCaption(), "Function Editor - Homing");
    station_->Setup().SetFunctionText("OPEN PROG 900\r\nCLOSE\r\n");
    prompts_.Push(PromptAnswer::No);
    const size_t asked = prompts_.Asked().size();
    station_->Setup().FunctionLoad("IO_Definitions");
    EXPECT_EQ(prompts_.Asked().size(), asked + 1);
    EXPECT_EQ(prompts_.Asked().back().text, "Save Changes?");
    // Answering No leaves the Homing file as the fixture wrote it, still containing HOME3.
    EXPECT_NE(ReadWholeFile((home_ / "functions/Homing").string())->find("HOME3"),
              std::string::npos)
        << "No discards the edit";

    // M116 has index 16 counted from M100: column 16/6+1 = 3 and row 16%6+1 = 5. That matches the
    // M100, M107 and M123 cases in StatusPollTest, and the underscore shows as a space.
    station_->Setup().SetFunctionText(station_->Setup().FunctionText() +
                                      "#define EXTRA_MESSAGE M116\r\n");
    EXPECT_TRUE(station_->Setup().FunctionSave());
    EXPECT_EQ(station_->Poll().Msgs().Text(5, 3), "EXTRA MESSAGE")
        << "saving reloads the definitions";
}

// ClearStatusTick first empties the status cache. StatusBit takes the word by reference, so w is
// reset before each call.
TEST_F(StationOps, StatusRepliesAreSharedWithinTheCacheWindow) {
    LoadStation();
    station_->Poll().ClearStatusTick();
    const int before = Count("#1?");
    int w = 1;
    station_->Poll().StatusBit(w, 2, 10);
    w = 1;
    station_->Poll().StatusBit(w, 1, 23);
    // Two reads of word 1 inside the window add one "#1?" and arm the clear timer. After
    // ClearStatusTick, the next read queries again.
    EXPECT_EQ(Count("#1?"), before + 1);
    EXPECT_TRUE(station_->Poll().TimerClearStatusActive());
    station_->Poll().ClearStatusTick();
    EXPECT_FALSE(station_->Poll().TimerClearStatusActive());
    w = 1;
    station_->Poll().StatusBit(w, 2, 10);
    EXPECT_EQ(Count("#1?"), before + 2);
    // Word 9 cannot be tested, so StatusBit returns false and sets w to 0.
    w = 9;
    EXPECT_FALSE(station_->Poll().StatusBit(w, 1, 0));
    EXPECT_EQ(w, 0) << "an untestable word is switched off";
}

} // namespace kvn::test
