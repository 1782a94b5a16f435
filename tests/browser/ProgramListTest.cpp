// The directory list, the program list and the summary line.
#include <algorithm>

#include "BrowserFixture.h"
#include "browser/ProgramFiles.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

// The first non-blank line must be a G71 or G70 header, matched in any case; the next non-blank
// line gives the text in parentheses. Each header word is printed after a space, so "G71 X600 Y400
// Z18" becomes " X600  Y400  Z18" with doubled blanks. A missing or empty description gives "
// -*--*- ", a wrong header gives the two-star message, and a missing description line or an empty
// file gives the three-star message.
TEST_F(BrowserTest, SummaryLineOrNotAProperProgramFile) {
    struct Case {
        const char* text;
        const char* summary;
    } cases[] = {
        {"G71X1200Y600Z18\r\n(SIDE PANEL)\r\nG81\r\n", "SIDE PANEL | X1200 Y600 Z18"},
        {"\n   \n  g71x600y400z18\n\n  ( DOOR )\n", "DOOR | X600 Y400 Z18"},
        {"G71 X600 Y400 Z18\nno parentheses here\n", " -*--*-  | X600  Y400  Z18"},
        {"G70X20Y10Z0.75\n()\n", " -*--*-  | X20 Y10 Z0.75"},
        {"G90X600Y400Z18\n(WRONG HEADER)\n", "   ** Not a proper program file **"},
        // The browser's reader does not cut at ";": a comment line is the header.
        {"; made by hand\nG71X600Y400Z18\n(SHELF)\n", "   ** Not a proper program file **"},
        {"G71X600Y400Z18\n\n   \n", "   *** Not a proper program file ***"},
        {"", "   *** Not a proper program file ***"},
    };
    // One file P is rewritten for each case; the case text is printed when a check fails.
    for (const Case& c : cases) {
        Write(Home() + "P", c.text);
        EXPECT_EQ(ProgramSummary(Home() + "P"), c.summary) << c.text;
    }
}

// With no stored list, Load fills row 1 from the Programs entry, relative to home, with a trailing
// separator. A ProgPaths file, even an empty one, is taken as it stands, so row 1 stays blank.
TEST_F(BrowserTest, AFreshHomeListsItsProgramFolderAndAStoredListWins) {
    const std::string dir = MakeDir("progs");
    Write(dir + "SHELF", "G71X600Y400Z18\n(SHELF)\n");
    WriteIni("Paths", "Programs", "progs");
    browser_.Load();
    browser_.Activate();
    EXPECT_EQ(browser_.PrgPaths().Text(1, 1), dir);
    EXPECT_EQ(browser_.Progs(), (Strings{"SHELF"}));
    EXPECT_TRUE(prompts_.Asked().empty());

    // The operator's own list, even one emptied on purpose, is kept as it is.
    Write(Home() + "ProgPaths", "");
    ProgramBrowser again{host_, prompts_};
    again.Load();
    EXPECT_EQ(again.PrgPaths().Text(1, 1), "");
}

// Only names without a dot are listed, so notes.txt, OLD.NC and .hidden drop out, as does the
// directory CMP. The listing is sorted, which puts DOOR before SHELF.
TEST_F(BrowserTest, ListsOnlyFilesWithoutExtension) {
    const std::string dir = MakeDir("progs");
    for (const char* f : {"SHELF", "DOOR", "notes.txt", "OLD.NC", ".hidden"})
        Write(dir + f, "x");
    fs::create_directories(dir + "CMP");
    Show(dir);
    EXPECT_EQ(browser_.Progs(), (Strings{"DOOR", "SHELF"}));
}

// The directory is typed with backslashes and no final separator, yet PPath comes back in its
// created form. The program name is selected with a trailing blank and still gives SIDE's summary.
TEST_F(BrowserTest, PathWithEitherSlashAndNoFinalSeparatorListsAndSummarises) {
    const std::string dir = MakeDir("progs");
    Write(dir + "SIDE", "G71X1200Y600Z18\n(SIDE PANEL)\n");
    std::string typed = dir.substr(0, dir.size() - 1);
    std::replace(typed.begin(), typed.end(), '/', '\\');
    Show(typed);
    EXPECT_EQ(browser_.PPath(), dir);
    ASSERT_EQ(browser_.Progs(), (Strings{"SIDE"}));
    browser_.SelectProgram("SIDE ");
    EXPECT_EQ(browser_.FData(), "SIDE PANEL | X1200 Y600 Z18");
    EXPECT_TRUE(prompts_.Asked().empty());
}

// Leaving an empty row switches off the listing and blanks the programs, but PPath keeps the last
// directory shown.
TEST_F(BrowserTest, EmptyRowBlanksTheListAndKeepsTheLastDirectory) {
    const std::string dir = MakeDir("progs");
    Write(dir + "SIDE", "x");
    Show(dir);
    browser_.LeavePath(2, 1);
    EXPECT_FALSE(browser_.Listing());
    EXPECT_TRUE(browser_.Progs().empty());
    EXPECT_EQ(browser_.PPath(), dir);
}

TEST_F(BrowserTest, MovingOntoAMissingDirectoryShowsInvalidPathWithoutAsking) {
    const std::string dir = MakeDir("progs");
    Write(dir + "SIDE", "x");
    Show(dir);
    browser_.PrgPaths().SetText(2, 1, Home() + "gone");
    browser_.LeavePath(2, 1);
    EXPECT_EQ(browser_.PPath(), " Invalid Path");
    EXPECT_TRUE(browser_.Progs().empty());
    EXPECT_TRUE(prompts_.Asked().empty());
}

// The drive test is replaceable. Making it return false gives " Drive Not Ready" even for a
// directory that exists, and the listing stays off.
TEST_F(BrowserTest, PathsThatAreNoPathsOrOnADriveNotReady) {
    // Drive letters mean nothing here, and a relative path would depend on where the
    // process stands: neither is a path.
    for (const char* p : {"D:\\PROGS", "progs/", ""}) {
        browser_.PrgPaths().SetText(1, 1, p);
        browser_.PrgPaths().SetActive(1, 1);
        EXPECT_FALSE(browser_.ChkPath()) << p;
    }
    EXPECT_TRUE(prompts_.Asked().empty());

    browser_.SetDriveTest([](const std::string&) { return false; });
    Show(MakeDir("progs"));
    EXPECT_EQ(browser_.PPath(), " Drive Not Ready");
    EXPECT_FALSE(browser_.Listing());
}

TEST_F(BrowserTest, AnExistingEmptyDirectoryIsNoQuestion) {
    browser_.PrgPaths().SetText(1, 1, MakeDir("empty"));
    EXPECT_TRUE(browser_.ChkPath());
    EXPECT_TRUE(prompts_.Asked().empty());
}

// Only NEW and SUB are missing. The question names the path with a trailing slash, is asked while
// the dialog flag is set, and the flag is cleared afterwards.
TEST_F(BrowserTest, MissingDirectoryCreatedLevelByLevelOnYes) {
    MakeDir("have"); // an existing level is passed over, not an error
    const std::string missing = Home() + "have/NEW/SUB";
    prompts_.Push(PromptAnswer::Yes);
    Show(missing);
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].text,
              "Path " + missing + "/ does not exist.\nDo you wish to create it?");
    EXPECT_EQ(prompts_.Asked()[0].title, "Path Querry");
    EXPECT_TRUE(prompts_.allWithDialogOpen);
    EXPECT_FALSE(host_.dialogOpen);
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_EQ(browser_.PPath(), missing + "/");
    EXPECT_TRUE(browser_.Listing());
}

// After No to creating and Yes to deleting, row 1 is removed and row 2's "/below" moves up into
// it. ChkPath still returns true in both sequences.
TEST_F(BrowserTest, MissingDirectoryNotCreatedIsRemovedOnNoThenYes) {
    const std::string missing = Home() + "NEW/SUB";
    browser_.PrgPaths().SetText(2, 1, "/below");
    prompts_.Push(PromptAnswer::No);
    prompts_.Push(PromptAnswer::Yes);
    browser_.PrgPaths().SetText(1, 1, missing);
    browser_.PrgPaths().SetActive(1, 1);
    EXPECT_TRUE(browser_.ChkPath());
    ASSERT_EQ(prompts_.Asked().size(), 2u);
    EXPECT_EQ(prompts_.Asked()[1].text, "Delete This Path?");
    EXPECT_EQ(browser_.PrgPaths().Text(1, 1), "/below");
    EXPECT_FALSE(fs::exists(Home() + "NEW"));
    EXPECT_FALSE(host_.dialogOpen);

    // No and No: the row stays and nothing is made.
    prompts_.Push(PromptAnswer::No);
    prompts_.Push(PromptAnswer::No);
    browser_.PrgPaths().SetText(1, 1, missing);
    EXPECT_TRUE(browser_.ChkPath());
    EXPECT_EQ(browser_.PrgPaths().Text(1, 1), missing);
    EXPECT_FALSE(fs::exists(Home() + "NEW"));
}

// A plain file named "file" blocks the first level. The second prompt is a Message that names that
// level with a trailing slash and goes on with the reason.
TEST_F(BrowserTest, ALevelThatCannotBeMadeIsReportedWithItsReason) {
    Write(Home() + "file", "x"); // a file where a directory level should go
    prompts_.Push(PromptAnswer::Yes);
    browser_.PrgPaths().SetText(1, 1, Home() + "file/SUB");
    browser_.ChkPath();
    ASSERT_EQ(prompts_.Asked().size(), 2u);
    EXPECT_EQ(prompts_.Asked()[1].kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(prompts_.Asked()[1].text.rfind("Cannot create " + Home() + "file/: ", 0), 0u)
        << prompts_.Asked()[1].text;
}

// Done enables start once and, since nothing was applied, sends the run list back to row 1.
// Closing leaves the program column active. A new browser reloads both rows, and Activate shows
// the remembered row 2 again.
TEST_F(BrowserTest, DoneKeepsTheListAndTheRowForTheNextOpening) {
    const std::string a = MakeDir("a"), b = MakeDir("b");
    Write(b + "GABLE", "x");
    browser_.PrgPaths().SetText(1, 1, a);
    Show(b, 2);
    browser_.Done();
    EXPECT_EQ(host_.startEnables, 1);
    // Nothing applied: the run list goes back to its first row.
    EXPECT_EQ(host_.runList.ActiveRow(), 1);
    EXPECT_EQ(host_.scrolledTo, 1);
    browser_.Closing();
    EXPECT_EQ(host_.runList.ActiveCol(), ColProgram);

    ProgramBrowser next(host_, prompts_);
    next.Load();
    EXPECT_EQ(next.PrgPaths().Text(1, 1), a);
    EXPECT_EQ(next.PrgPaths().Text(2, 1), b);
    browser_.Activate(); // the remembered row 2 shows again
    EXPECT_EQ(browser_.PPath(), b);
    EXPECT_EQ(browser_.Progs(), (Strings{"GABLE"}));
    EXPECT_TRUE(fs::is_directory(Home() + "ClipBrd"));
}

} // namespace
} // namespace kvn::test
