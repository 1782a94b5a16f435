// Caret and percent labels, field cards, commands, and the run-list entries they end in.
#include <filesystem>

#include "LabelFixture.h"
#include "barcode/LabelWriter.h"
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "util/Strings.h"

namespace kvn::test {

namespace {
// A program body to carry after a caret label's '!': 19 bytes of G71 header line, 11 of comment
// line and 170 filler bytes, so 200 bytes whose header gives X 600, Y 400 and Z 18.
const std::string kTail200 = "G71 X600 Y400 Z18\r\n(CARRIED)\r\n" + std::string(170, 'G');
}

using LabelTest = LabelFixture;

TEST_F(LabelTest, CaretLabelWritesItsProgramAndAddsOneEntryWithItsField) {
    // This body is 196 bytes: a 19-byte header, a 17-byte comment line and 160 filler bytes. Its
    // comment becomes the entry's description once the program has been written and loaded.
    const std::string tail = "G71 X600 Y400 Z18\r\n(CARRIED PANEL)\r\n" + std::string(160, 'G');
    labels_->ReadCaretLabel("PANEL1^US^X600^Y400^Z18!" + tail);

    // The program file holds exactly the carried bytes with one CRLF appended, and its name is the
    // label's first field.
    EXPECT_EQ(ReadWholeFile(Programs() + "PANEL1"), tail + "\r\n");
    EXPECT_EQ(labels_->LastFilledRow(), 1);
    EXPECT_EQ(Cell(1, ColPath), Programs());
    EXPECT_EQ(Cell(1, ColProgram), "PANEL1");
    EXPECT_EQ(Cell(1, ColField), "S");
    EXPECT_EQ(Cell(1, ColDescription), "CARRIED PANEL"); // loaded by the poll meanwhile
    // Once the entry is made, the record's field code is empty, so it cannot leak into the next
    // label.
    EXPECT_EQ(labels_->Record().FieldCode, "");
    EXPECT_EQ(labels_->Pending(), PendingAction::None);
    EXPECT_TRUE(host_->messages.empty());
    // The fake host's clock advances only while events run, so reaching 600 shows that the handler
    // waited after the label.
    EXPECT_GE(host_->now, 600); // events ran for the pause after the label
}

TEST_F(LabelTest, CaretLabelWithoutFieldChoosesAgainstThePreviousEntryAndAsksForAStart) {
    WriteProgram("OLD", Panel(600, 400));
    SetRow(1, "OLD", "S"); // previous on the left, normal: T first
    labels_->autoStart = true;
    // The label has no U field, so the field is chosen from the previous row (S, on the left,
    // normal) and the row is appended below it as row 2.
    labels_->ReadCaretLabel("PANEL1^X600^Y400^Z18!" + kTail200);
    EXPECT_EQ(Cell(2, ColProgram), "PANEL1");
    EXPECT_EQ(Cell(2, ColField), "T");
    EXPECT_EQ(labels_->Pending(), PendingAction::Start);
    EXPECT_EQ(host_->starts, 0); // the poll presses Start, not the label handling
}

TEST_F(LabelTest, MissingSizesComeFromTheProgramHeaderAndAMissingProgramStillAddsItsEntry) {
    WriteProgram("SMALL", Panel(500, 300, 19));
    // X0 and the missing Y and Z count as absent, so all three sizes come from the G71 header that
    // Panel wrote (500, 300, 19).
    labels_->ReadCaretLabel("SMALL^UP^X0!");
    EXPECT_EQ(labels_->Record().X, "500");
    EXPECT_EQ(labels_->Record().Y, "300");
    EXPECT_EQ(labels_->Record().Z, "19");

    labels_->ReadCaretLabel("NOSUCH^UW!");
    EXPECT_EQ(Cell(2, ColProgram), "NOSUCH");
    EXPECT_EQ(Cell(2, ColField), "R"); // a mirror after a left entry
    // No program file means no sizes, so the length cell stays empty even though the entry is
    // added.
    EXPECT_EQ(Cell(2, ColLength), "");

    WriteProgram("BAD", "(only a description)\r\n");
    // A file with no G71 header line is reported by its full path instead of being read for sizes.
    labels_->ReadCaretLabel("BAD^X0!");
    ASSERT_FALSE(host_->messages.empty());
    EXPECT_EQ(host_->messages.back(), Programs() + "BAD Not a proper program file");
}

TEST_F(LabelTest, UnsafeProgramNamesAreRefusedWithoutWritingOrTouchingTheList) {
    // Empty, absolute, parent, separator, drive-like, control-character and dot names must each be
    // refused.
    for (const std::string name :
         {"", "/tmp/x", "../x", "a/b", "a\\b", "..", "C:x", "a\x01z", "."}) {
        SCOPED_TRACE(name);
        host_->messages.clear();
        const std::uint64_t before = host_->runList.Revision();
        labels_->ReadCaretLabel(name + "^US^X600^Y400^Z18!" + kTail200);
        ASSERT_EQ(host_->messages.size(), 1u);
        // The message shows the control byte as '?', so the expected text is built the same way.
        const std::string shown = name == "a\x01z" ? "a?z" : name;
        EXPECT_NE(host_->messages[0].find("\"" + shown + "\" cannot be a program name"),
                  std::string::npos);
        // The list's revision counter is unchanged, which proves that no cell was written, not
        // just that row 1 looks empty.
        EXPECT_EQ(host_->runList.Revision(), before);
        EXPECT_EQ(labels_->Record().Name, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(Programs()));
    // Nothing may be written in the programs directory or, through "../x", one level above it.
    EXPECT_FALSE(std::filesystem::exists(scratch_->Path() / "x"));
}

TEST_F(LabelTest, AFullRunListIsToldAndKeepsItsRows) {
    for (int r = 1; r <= kRunListRows; ++r)
        SetRow(r, "P" + std::to_string(r), "N");
    labels_->ReadCaretLabel("PANEL9^US^X600^Y400^Z18!");
    ASSERT_EQ(host_->messages.size(), 1u);
    EXPECT_EQ(host_->messages[0], "Run list is full");
    // Row kRunListRows still holds "P50", so kRunListRows is 50 and the last row was not
    // overwritten.
    EXPECT_EQ(Cell(kRunListRows, ColProgram), "P50");
    // The label is still parsed into the record before the full list refuses it.
    EXPECT_EQ(labels_->Record().Name, "PANEL9");
}

TEST_F(LabelTest, SectionsCompleteWhenAllHaveArrivedInAnyOrder) {
    WriteProgram("PANEL2", Panel(600, 300));
    // "%22" is section 2 of 2. The sizes are held until section 1 arrives, and a second copy of a
    // section already seen is ignored.
    labels_->ReadPercentLabel("%22700 300 18");
    labels_->ReadPercentLabel("%22999 999 99"); // repeated: changes nothing
    EXPECT_EQ(labels_->SectionsSeen(), "2");
    EXPECT_EQ(labels_->LastFilledRow(), 0);
    // Percent-label tokens keep the blank that ends them (see LabelToken), hence "700 " rather
    // than "700".
    EXPECT_EQ(labels_->Record().X, "700 ");

    // Section 1 of 2 completes the set: the entry is added with field A, and the seen-sections
    // text is reset for the next label.
    labels_->ReadPercentLabel("%12PANEL2 A V1");
    EXPECT_EQ(labels_->SectionsSeen(), "");
    EXPECT_EQ(Cell(1, ColProgram), "PANEL2");
    EXPECT_EQ(Cell(1, ColField), "A");
    EXPECT_EQ(labels_->Record().V, "V1");
}

TEST_F(LabelTest, FieldCardsDecideTheNextEntrysField) {
    // A card "*A*" stores its inner text as an override that the next entry takes in place of its
    // own field, and the override is then cleared.
    labels_->ReadPercentLabel("*A*");
    EXPECT_EQ(labels_->FieldOverride(), "A");
    labels_->ReadPercentLabel("%11PANEL2 S DESC");
    EXPECT_EQ(Cell(1, ColField), "A");
    EXPECT_EQ(labels_->FieldOverride(), "");

    labels_->ReadPercentLabel("*T*");
    // A plain program name adds an entry by itself, using the pending override T.
    labels_->ReadPercentLabel("PANEL3");
    EXPECT_EQ(Cell(2, ColProgram), "PANEL3");
    EXPECT_EQ(Cell(2, ColField), "T");

    labels_->ReadPercentLabel("ABCD"); // a short plain name is a card itself
    EXPECT_EQ(labels_->FieldOverride(), "BC");
    // The card "ABCD" adds no entry: row 2 is still the last one filled.
    EXPECT_EQ(labels_->LastFilledRow(), 2);
}

TEST_F(LabelTest, CommandsAreComparedExactly) {
    labels_->ReadPercentLabel("%START%");
    EXPECT_EQ(labels_->Pending(), PendingAction::Start);
    // Start also moves the active cell to row 1's program column.
    EXPECT_EQ(host_->runList.ActiveRow(), 1);
    EXPECT_EQ(host_->runList.ActiveCol(), ColProgram);
    labels_->ReadPercentLabel("%STOP%");
    EXPECT_EQ(labels_->Pending(), PendingAction::Stop);
    labels_->ReadPercentLabel("%END%");
    EXPECT_EQ(labels_->Pending(), PendingAction::End);

    // Pending is reset, so the next check sees only what the malformed command does.
    labels_->SetPending(PendingAction::None);
    labels_->ReadPercentLabel("%22700 300 18");
    labels_->ReadPercentLabel("%START%\r"); // section "S": reads as 0 and drops the partial label
    EXPECT_EQ(labels_->Pending(), PendingAction::None);
    EXPECT_EQ(labels_->SectionsSeen(), "");
}

TEST_F(LabelTest, ShortOrBlankTextsAreHarmless) {
    for (const std::string t : {"", "%", "%1", "%2", "   ", " A ", "$$"}) {
        SCOPED_TRACE(t);
        // Each of these runs through without a check, so the test passes when none of them crashes
        // or throws.
        labels_->ReadPercentLabel(t);
    }
    labels_->ReadCaretLabel("");
    labels_->ReadCaretLabel("\xD1");
    EXPECT_EQ(labels_->FieldOverride(), ""); // " A " is a card whose field is cut away
}

TEST_F(LabelTest, ClearEmptiesTheListOnlyWhileNothingRuns) {
    SetRow(1, "A", "S");
    labels_->ReadPercentLabel("%22700 300 18");
    // Clearing is allowed only while the host's clear control is enabled.
    host_->clearEnabled = false; // a run is in progress
    labels_->ReadPercentLabel("%CLEAR%");
    // Even refused, CLEAR discards the partial section label.
    EXPECT_EQ(labels_->SectionsSeen(), "");
    EXPECT_EQ(Cell(1, ColProgram), "A");

    host_->clearEnabled = true;
    labels_->ReadPercentLabel("%22700 300 18");
    // With a partial label pending, the first CLEAR only discards it, and a second CLEAR is needed
    // to empty the list.
    labels_->ReadPercentLabel("%CLEAR%"); // drops the partial label first
    EXPECT_EQ(Cell(1, ColProgram), "A");
    labels_->ReadPercentLabel("%CLEAR%");
    EXPECT_EQ(Cell(1, ColProgram), "");
    EXPECT_EQ(labels_->Pending(), PendingAction::Cleared);
    // After a clear there is nothing to run, so Start is disabled and the pending action is
    // Cleared.
    EXPECT_FALSE(host_->startEnabled);
}

TEST_F(LabelTest, LabelTokensEndAfterTheirBlank) {
    const std::string t = "AB  C";
    // LabelToken keeps its place between calls on the same text: "AB  C" gives "AB ", then " "
    // from the second blank, then "C", then "" once the text is used up.
    EXPECT_EQ(labels_->LabelToken(t), "AB ");
    EXPECT_EQ(labels_->LabelToken(t), " ");
    EXPECT_EQ(labels_->LabelToken(t), "C");
    EXPECT_EQ(labels_->LabelToken(t), "");
    EXPECT_EQ(labels_->LabelToken("X Y"), "X "); // another text starts again
    // An empty text also resets the position, so the next "X Y" starts from its beginning again.
    EXPECT_EQ(labels_->LabelToken(""), "");
    EXPECT_EQ(labels_->LabelToken("X Y"), "X ");
}

TEST_F(LabelTest, ProgramNameTriggerAddsNormalThenMirroredEntry) {
    WriteProgram("PANEMIRROR", Panel(600, 400));
    autoSel_.ClickSource(MirrorSource::ProgramName);
    autoSel_.ClickProduct(false); // "Norm and Mirror"
    autoSel_.ClickAlign(true);
    autoSel_.SetTrigger("MIR");
    // "MIR" at position 5 from the left matches "PANEMIRROR" (P1 A2 N3 E4 M5), so the name
    // triggers the mirror.
    autoSel_.ScrollTo(5);
    labels_->ReadPercentLabel("%11PANEMIRROR P");
    EXPECT_EQ(Cell(1, ColProgram), "PANEMIRROR");
    EXPECT_EQ(Cell(1, ColField), "S");
    EXPECT_EQ(Cell(2, ColProgram), "PANEMIRROR");
    EXPECT_EQ(Cell(2, ColField), "A"); // the second of the pair is the mirrored one
    // After the normal and mirrored pair has been added, the mirror state returns to 0.
    EXPECT_EQ(labels_->MirrorState(), 0);
}

// One row of the ChooseField table: the mode passed in, the previous row's field, the panel sizes,
// the half fields to switch off, and the expected field.
struct ChooseCase {
    const char* what;
    int mode;
    const char* previous; // field of the last filled row
    double x, y;
    const char* unchecked; // half fields not allowed
    const char* expected;
};

class ChooseFieldTest : public LabelFixture, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseFieldTest, FollowsTheCandidateOrder) {
    const ChooseCase& c = GetParam();
    SetRow(1, "PREV", c.previous);
    // Each letter's index in "NMSATR" is its place in autoSel_.checks, so "RA" switches off
    // entries 5 and 3.
    for (const char* u = c.unchecked; *u; ++u)
        autoSel_.checks[std::string("NMSATR").find(*u)] = false;
    EXPECT_EQ(labels_->ChooseField(c.mode, c.x, c.y), c.expected);
}

// In these cases a mirror request after a left field gives R, and after a right field gives A. A
// normal request after a left field gives T, and after a right field gives S. A disallowed half
// falls back to the other, and too large a Y gives M or N.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooseFieldTest,
    ::testing::Values(ChooseCase{"mirror after left", 1, "S", 600, 400, "", "R"},
                      ChooseCase{"mirror after left, R off", 1, "N", 600, 400, "R", "A"},
                      ChooseCase{"mirror after left, none", 8, "A", 600, 400, "RA", "M"},
                      ChooseCase{"mirror after right", 1, "T", 600, 400, "", "A"},
                      ChooseCase{"mirror after right, A off", 1, "R", 600, 400, "A", "R"},
                      ChooseCase{"mirror too wide", 1, "T", 600, 900, "", "M"},
                      ChooseCase{"normal after left", 0, "A", 600, 400, "", "T"},
                      ChooseCase{"normal after left, T off", 0, "N", 600, 400, "T", "S"},
                      ChooseCase{"normal after right", 0, "T", 600, 400, "", "S"},
                      ChooseCase{"normal after nothing", 0, "", 600, 400, "", "S"},
                      ChooseCase{"normal after right, S off", 0, "R", 600, 400, "S", "T"},
                      ChooseCase{"normal too wide", 0, "R", 600, 800, "", "N"},
                      ChooseCase{"only S allowed", 0, "S", 600, 400, "ATR", "S"},
                      ChooseCase{"previous normal wants mirror", -1, "S", 600, 400, "", "R"},
                      ChooseCase{"previous mirror wants normal", -1, "A", 600, 400, "", "T"},
                      ChooseCase{"inch panel fits", 0, "", 20, 31, "", "S"},
                      ChooseCase{"inch panel too wide", 0, "", 20, 32, "", "N"},
                      ChooseCase{"millimetres at X 60", 0, "", 60, 32, "", "S"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character of the description becomes '_'.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// An entry without a field would never run: it is refused, not half added.
TEST_F(LabelTest, EmptyFieldCodesAddNoEntry) {
    // With every field code blank, no field can be chosen.
    autoSel_.codes = {"", "", "", "", "", ""};
    labels_->ReadPercentLabel("%11PANEL4");
    EXPECT_EQ(Cell(1, ColProgram), "");
    // Trimmed, because an untouched field cell may hold blanks.
    EXPECT_EQ(Trim(Cell(1, ColField)), "");
}

} // namespace kvn::test

namespace kvn::test {

// What the label tool writes is what the reader understands.
TEST_F(LabelTest, WrittenLabelsAreReadAsTheirEntries) {
    const std::string program = Panel(600, 300, 19, "FROM LABEL");
    // The sizes carry stray blanks. A caret label's values are trimmed (Y reads "300"), and the
    // program file is the trimmed text plus CRLF.
    labels_->ReadCaretLabel(MakeCaretLabel("W1", "T", {" 600", "300 ", "19"}, program));
    EXPECT_EQ(ReadWholeFile(Programs() + "W1"), Trim(program) + "\r\n");
    EXPECT_EQ(Cell(1, ColField), "T");
    EXPECT_EQ(labels_->Record().Y, "300");

    // An empty field lets ChooseField decide, and these section labels go through the same path as
    // typed "%" labels.
    for (const std::string& l : MakeSectionLabels("W2", "", "V9", {"700", "200", "18"}))
        labels_->ReadPercentLabel(l);
    EXPECT_EQ(Cell(2, ColProgram), "W2");
    EXPECT_EQ(Cell(2, ColField), "S"); // P: a normal field, after T
    // Unlike the caret label, the section label keeps the trailing blank in X.
    EXPECT_EQ(labels_->Record().X, "700 ");

    labels_->ReadPercentLabel(MakeFieldCard("A"));
    EXPECT_EQ(labels_->FieldOverride(), "A");
    labels_->ReadPercentLabel(MakeCommandLabel("start"));
    EXPECT_EQ(labels_->Pending(), PendingAction::Start);
}

} // namespace kvn::test
