// The set-up pages over a station on the virtual controller: what they send, write and show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SetupPagesFixture.h"
#include "compiler/CompilerSession.h"
#include "platform/AtomicFile.h"
#include "setup/CorrectorTable.h"
#include "setup/SetupPages.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

class SetupPagesTest : public test::SetupPagesFixture {
  protected:
    std::string Read(const fs::path& p) { return ReadWholeFile(p.string()).value_or("<none>"); }
    std::string Fun(const char* name) { return Read(home_ / "functions" / name); }
};

TEST_F(SetupPagesTest, ServoFromPmacApplyAndTheFunctionFile) {
    // After ServoFromPmac, I230 lands in row 3, column 2 and I319 in row 1, column 3 of the servo
    // grid.
    Engine().SetVar('I', 230, 61000);
    Engine().SetVar('I', 319, 2.5);
    Grid& servo = pages_->ServoPars();
    EXPECT_EQ(servo.Text(3, 0), "30  Proportional Gain");
    pages_->ServoFromPmac();
    EXPECT_EQ(servo.Text(3, 2), "61000");
    EXPECT_EQ(servo.Text(1, 3), "2.5");
    EXPECT_FALSE(station_->Streaming().TimerActive()) << "outside a run the streaming stays off";

    // Only the edited cell goes out, once.
    servo.SetText(3, 2, "65000");
    // Marking the cell is what makes Apply send it. The second Apply below sends nothing, which
    // shows that the mark is cleared once it has been sent.
    pages_->ServoCellChanged(3, 2);
    const size_t before = sent_.size();
    pages_->ServoApply();
    EXPECT_EQ(SentSince(before), std::vector<std::string>{"I230=65000"});
    EXPECT_EQ(Engine().Var('I', 230), 65000);
    const size_t again = sent_.size();
    pages_->ServoApply();
    EXPECT_EQ(sent_.size(), again);

    pages_->ParmsLostFocus();
    const std::string file = Fun("Servo_Parameters");
    std::istringstream lines(file);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);)
        all.push_back(l);
    ASSERT_EQ(all.size(), 3u * 16 + 1);
    EXPECT_EQ(all[0], ";Servo Data X\r");
    EXPECT_EQ(all[16], ";Servo Data Y\r");
    EXPECT_EQ(all[16 + 3], "I230=65000\r");
    EXPECT_EQ(all[32 + 14], "I368=" + servo.Text(14, 3) + "\r");
    EXPECT_EQ(all[47], "\r");
    EXPECT_EQ(all[48], "\r");

    // From Disk brings back what the focus loss saved.
    servo.SetText(3, 2, "1");
    // The grid is overwritten with "1" first, so only a reload from the file can bring back 65000.
    pages_->ServoFromDisk();
    EXPECT_EQ(servo.Text(3, 2), "65000");
}

// No values are read from the controller first, and the demo file must stay byte for byte the
// same.
TEST_F(SetupPagesTest, AnEmptyServoTableLeavesTheFunctionFileAlone) {
    const std::string demo = Fun("Servo_Parameters");
    pages_->ParmsLostFocus();
    EXPECT_EQ(Fun("Servo_Parameters"), demo);
}

TEST_F(SetupPagesTest, ApplyChangesDefinesTheCompensationTables) {
    Grid& corr = pages_->XYCorr();
    // The interval fills the column cumulatively: row r holds 25 times r, so row 100 holds 2500. A
    // positive number gets a leading space where a minus sign would go.
    pages_->IntervalApply(kColXInterval, "25");
    EXPECT_EQ(corr.Text(1, 1), " 25");
    EXPECT_EQ(corr.Text(100, 1), " 2500");
    for (int r = 1; r <= 5; ++r)
        corr.SetText(r, kColXCorr, NumText(0.01 * r));
    for (int r = 1; r <= 4; ++r)
        corr.SetText(r, kColYCorr, "0.5"); // four: no Y table

    // Apply is only enabled on the AxisCorrectors page.
    pages_->OffsetsPageSelected(SetupPages::OffsetsPage::AxisCorrectors);
    EXPECT_TRUE(pages_->ApplyCorrEnabled());
    const size_t before = sent_.size();
    // The expected order is a stop (^A) somewhere after the starting mark, then ^D, then the
    // download of the written file as the last command. Message polling is running again
    // afterwards.
    ASSERT_TRUE(pages_->ApplyCorrectorChanges());
    const auto sent = SentSince(before);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "^D");
    EXPECT_EQ(sent.back(), "download " + (home_ / "functions" / "Corrector_Table").string());
    EXPECT_EQ(Find("^A", int(before)) >= 0, true) << "Stop runs first";
    EXPECT_TRUE(station_->Poll().MessagePollActive());

    // The file deletes the old tables first, then defines only the X table. DEFINE COMP takes the
    // count and the span, 5 entries times 25 = 125. Each entry is 160 times its correction, so
    // 0.01 gives 1.6 and 0.05 gives 8.
    EXPECT_EQ(Fun("Corrector_Table"),
              "Delete Gather\r\nDelete Trace\r\nDelete Rotary\r\n#1Delete Comp\r\n"
              "#2Delete Comp\r\n#1 DEFINE COMP 5,125\r\n 1.6\r\n 3.2\r\n 4.8\r\n 6.4\r\n 8\r\n"
              "\r\n\r\n");
    // The virtual controller now holds five values for table 1, and table 2 stays empty because Y
    // had only four corrections.
    const auto& table = Engine().CompTable(1);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_DOUBLE_EQ(table[0], 1.6);
    EXPECT_TRUE(Engine().CompTable(2).empty());

    // Neither axis with five corrections: nothing happens at all.
    corr.SetText(5, kColXCorr, "");
    const size_t none = sent_.size();
    EXPECT_FALSE(pages_->ApplyCorrectorChanges());
    EXPECT_EQ(sent_.size(), none);

    // The saved corrections file puts the interval and the correction on one line, and writes 0.01
    // without its leading zero.
    pages_->CorrectorsLostFocus();
    EXPECT_NE(Read(home_ / "XYCorrectors").find(" 25, .01"), std::string::npos);
}

// The builder works without a station. The interval is 50, so the Y span is 6 times 50 = 300. Each
// Y entry is 320 times its correction: -0.02 gives -6.4.
TEST(CorrectorTable, OnlyTheYTableWithFourXAndSixYCorrections) {
    Grid g = MakeCorrectorGrid();
    FillInterval(g, kColYInterval, 50);
    for (int r = 1; r <= 4; ++r)
        g.SetText(r, kColXCorr, "1");
    for (int r = 1; r <= 6; ++r)
        g.SetText(r, kColYCorr, "-0.02");
    const auto text = BuildCorrectorTable(g, 10, 20);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find("#1 DEFINE"), std::string::npos);
    EXPECT_NE(text->find("#2Delete Comp\r\n#2 DEFINE COMP 6,300\r\n-6.4\r\n"), std::string::npos);
    // The text ends with the last Y entry followed by one empty line.
    EXPECT_EQ(text->substr(text->size() - 8), "-6.4\r\n\r\n");
}

// Shift shows the interval helpers and switching the page keeps them visible. Only the page
// control taking the focus hides them.
TEST_F(SetupPagesTest, IntervalHelpersShowOnShiftAndHideWhenThePageControlGetsTheFocus) {
    pages_->OffsetsShiftPressed();
    EXPECT_TRUE(pages_->IntervalsVisible());
    pages_->OffsetsPageSelected(SetupPages::OffsetsPage::FieldOffsets);
    EXPECT_TRUE(pages_->IntervalsVisible());
    pages_->OffsetsGotFocus(SetupPages::OffsetsPage::AxisCorrectors);
    EXPECT_FALSE(pages_->IntervalsVisible());
}

TEST_F(SetupPagesTest, TerminalWritesRepliesUnderTheCommand) {
    Grid& term = pages_->PMTerm();
    // A command is typed into the active row and sent with Enter, the same way a user would enter
    // it.
    auto enter = [&](int row, const std::string& cmd) {
        term.SetActive(row, 1);
        term.SetText(row, 1, cmd);
        pages_->TerminalEnter();
    };
    Engine().SetVar('I', 131, 500);
    // The reply goes in the row under the command, and the cursor moves two rows down.
    enter(1, "I130=-5");
    EXPECT_EQ(term.Text(2, 1), "OK");
    EXPECT_EQ(term.ActiveRow(), 3) << "the next command goes into the row under the reply";

    term.SetText(4, 1, "old text");
    // Three queries on one line give three replies, in rows 4 to 6. Row 4's old text is
    // overwritten, and the next active row is left empty.
    enter(3, "I130 I131 I132");
    EXPECT_EQ(term.Text(4, 1), "-5") << "a sign is part of the value";
    EXPECT_EQ(term.Text(5, 1), "500");
    EXPECT_FALSE(term.Text(6, 1).empty());
    EXPECT_EQ(term.ActiveRow(), 7);
    EXPECT_EQ(term.Text(7, 1), "");

    // An error reads as the controller's number and meaning, and is consumed.
    enter(7, "FROBNICATE");
    EXPECT_EQ(term.Text(8, 1), "Error 3: unrecognised command");
    EXPECT_EQ(pages_->LongMsg(), term.Text(8, 1));
    EXPECT_EQ(link_->Errors().PmacErrNum, 0);
    EXPECT_EQ(term.ActiveRow(), 9);

    // At the last row the sheet moves up: command, reply and a fresh row stay in view.
    enter(500, "I130");
    EXPECT_EQ(term.Text(498, 1), "I130");
    EXPECT_EQ(term.Text(499, 1), "-5");
    EXPECT_EQ(term.Text(500, 1), "");
    EXPECT_EQ(term.ActiveRow(), 500);
    EXPECT_EQ(term.Text(1, 1), "I130 I131 I132") << "the two oldest rows went";

    EXPECT_EQ(pages_->PMacCmds().Text(7, 1), "Global Status");
    // Row n sends Ctrl plus the n-th letter: 7 gives ^G and 10 gives ^J.
    pages_->ControlCharClick(10); // an empty row still sends its character
    EXPECT_EQ(sent_.back(), "^J");
    pages_->ControlCharClick(7);
    EXPECT_EQ(sent_.back(), "^G");
    EXPECT_EQ(pages_->LongMsg().size(), 12u) << pages_->LongMsg();
}

TEST_F(SetupPagesTest, ToolAndOffsetEditsReachTheCompilerAndStampOnceArmed) {
    Grid& tools = pages_->ToolPars();
    // The tab has not been shown yet, so this change must leave the DateChange stamp empty.
    pages_->ToolChange();
    EXPECT_EQ(ReadIni("System", "DateChange"), "") << "not armed before the tab opened";

    tools.SetText(1, 1, "VERTICAL");
    tools.SetText(1, 2, "12.5");
    tools.SetText(3, 1, "HOR DRILL");
    // The focus loss pushes the grid into the compiler's tools, indexed by row, so row 1 becomes
    // tools[1]. It also saves the rows to the ToolOffsets file as comma-separated text.
    pages_->ToolLostFocus();
    EXPECT_DOUBLE_EQ(station_->Compiler().Machine().tools[1].XOffset, 12.5);
    EXPECT_NE(Read(home_ / "ToolOffsets").find("VERTICAL,12.5"), std::string::npos);

    // Leaving a row whose kind is HOR DRILL retitles column 6 and switches on the drilling panel.
    // Leaving a VERTICAL row restores both.
    pages_->ToolLeaveCell(3);
    EXPECT_EQ(tools.Text(0, 6), "Len -X");
    EXPECT_TRUE(pages_->Panels().drilling);
    pages_->ToolLeaveCell(1);
    EXPECT_EQ(tools.Text(0, 6), "Bits in X");
    EXPECT_FALSE(pages_->Panels().drilling);

    // With the argument true, the menu opens only outside column 1. With false it never opens.
    tools.SetActive(2, 1);
    EXPECT_FALSE(pages_->ToolMouseDown(true)) << "the kind column has no menu";
    tools.SetActive(2, 2);
    EXPECT_TRUE(pages_->ToolMouseDown(true));
    EXPECT_FALSE(pages_->ToolMouseDown(false));
    // Once the tab is shown, the copy takes the value above and adds 32, so 12.5 + 32 = 44.5, and
    // it stamps.
    pages_->ParametersTabShown();
    pages_->ToolCopyCommand(ToolCopy::FromAbovePlus32);
    EXPECT_EQ(LeadNum(tools.Text(2, 2)), 44.5);
    EXPECT_NE(ReadIni("System", "DateChange"), "");

    pages_->MacOfs().SetText(2, 1, "700");
    pages_->OffsetsLostFocus();
    EXPECT_DOUBLE_EQ(station_->Compiler().Machine().offsets.X(2), 700);
}

TEST_F(SetupPagesTest, MachineDataBoxes) {
    pages_->ParametersTabShown();
    WriteIni("System", "DateChange", "");
    // The box evaluates the sum, 100+25, and returns the result padded with a leading space. The
    // compiler keeps that text as is.
    EXPECT_EQ(pages_->BoxLeft("HorizontalHeadSize", "100+25"), " 125");
    EXPECT_EQ(LeadNum(ReadIni("MachineData", "HorizontalHeadSize")), 125);
    EXPECT_EQ(station_->Compiler().Machine().horizontal.headSize, " 125");

    // A negative velocity loses its sign, and the value is also sent to the controller as P31.
    EXPECT_EQ(pages_->BoxLeft("HorizontalDrillVelocity", "-40"), "40");
    EXPECT_EQ(sent_.back(), "P31=40");
    EXPECT_EQ(Engine().Var('P', 31), 40);

    // Both boxes store their value in the station's machine data, but only the velocity marks
    // compiled programs out of date.
    pages_->BoxChanged("ToolClearance", "30");
    EXPECT_EQ(ReadIni("System", "DateChange"), "") << "the clearance leaves programs current";
    EXPECT_EQ(station_->Setup().MachineData().toolClearance, "30");
    pages_->BoxChanged("HorizontalRouterVelocity", "2500");
    EXPECT_NE(ReadIni("System", "DateChange"), "");
    EXPECT_EQ(station_->Setup().MachineData().routerVelocity, "2500");
}

TEST_F(SetupPagesTest, SystemPagesFunctionListAndPaths) {
    // The FunctionEditor page starts a refresh timer, and each tick rereads the folder. That is
    // why a file written after the page opens shows up after one tick.
    pages_->SystemPageSelected(SetupPages::SystemSubPage::FunctionEditor);
    EXPECT_TRUE(pages_->FunctionListRefreshActive());
    const auto& list = pages_->Functions();
    EXPECT_NE(std::find(list.begin(), list.end(), "LOADER"), list.end());
    std::ofstream(home_ / "functions" / "Added") << "I100=1\n";
    pages_->FunctionListRefreshTick();
    EXPECT_NE(std::find(list.begin(), list.end(), "Added"), list.end());
    pages_->SystemLostFocus();
    EXPECT_FALSE(pages_->FunctionListRefreshActive());

    station_->Poll().SetMessagePollEnabled(true);
    // The Terminal page stops message polling even though it was enabled, and it does not start
    // the list refresh.
    pages_->SystemPageSelected(SetupPages::SystemSubPage::Terminal);
    EXPECT_FALSE(station_->Poll().MessagePollActive());
    EXPECT_FALSE(pages_->FunctionListRefreshActive());

    // Apply stores the fields with their final separator; Revert shows what is stored.
    EXPECT_EQ(pages_->StartUpPaths().functions, "functions/");
    fs::create_directories(home_ / "other");
    std::ofstream(home_ / "other" / "Only") << "x";
    // Each path is trimmed and gets exactly one final slash: "programs" gains one and "runlists/"
    // keeps its own. The station's function path becomes absolute under home_, and the function
    // list is reread from the new folder.
    const auto shown = pages_->ApplyPaths({"programs", "  other ", "runlists/"});
    EXPECT_EQ(shown.functions, "other/");
    EXPECT_EQ(ReadIni("Paths", "Functions"), "other/");
    EXPECT_EQ(ReadIni("Paths", "Programs"), "programs/");
    EXPECT_EQ(station_->FunPath(), (home_ / "other").string() + "/");
    EXPECT_EQ(pages_->Functions(), std::vector<std::string>{"Only"});
    // Revert returns the stored text unchanged, so "lists" comes back without a slash.
    WriteIni("Paths", "RunLists", "lists");
    EXPECT_EQ(pages_->RevertPaths().runLists, "lists");
}

} // namespace
} // namespace kvn
