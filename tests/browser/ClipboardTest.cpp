// Cut, Copy, Paste and Delete through the clipboard folder.
#include "BrowserFixture.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

class ClipboardTest : public BrowserTest {
  protected:
    // Programs A, B and C, each holding "program " and its name, sit in the from directory, which
    // is shown before the browser is activated.
    void SetUp() override {
        BrowserTest::SetUp();
        from_ = MakeDir("from");
        to_ = MakeDir("to");
        for (const char* f : {"A", "B", "C"})
            Write(from_ + f, std::string("program ") + f);
        Show(from_);
        browser_.Activate();
    }
    Strings Clip() const { return ListFilesIn(Home() + "ClipBrd"); }
    // Gives bare names, directories included. They are sorted because directory_iterator yields
    // entries in no fixed order.
    static Strings ListFilesIn(const std::string& dir) {
        Strings names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string from_, to_;
};

// The OLD file is gone after the cut, so a cut replaces the clipboard's contents rather than
// adding to them. The file box lists the clipboard, and the clipboard is still full after the
// paste.
TEST_F(ClipboardTest, CutTwoThenPasteElsewhere) {
    Write(Home() + "ClipBrd/OLD", "left from before");
    browser_.SetSelection({"A", "B"});
    browser_.Cut();
    EXPECT_EQ(Clip(), (Strings{"A", "B"}));
    EXPECT_EQ(browser_.FileBox(), (Strings{"A", "B"}));
    EXPECT_EQ(browser_.Progs(), (Strings{"C"}));
    EXPECT_EQ(ListFilesIn(from_), (Strings{"C"}));

    Show(to_);
    browser_.Paste();
    EXPECT_EQ(browser_.Progs(), (Strings{"A", "B"}));
    EXPECT_EQ(Read(to_ + "A"), "program A");
    EXPECT_EQ(Read(to_ + "B"), "program B");
    EXPECT_EQ(Clip(), (Strings{"A", "B"})); // ready to be pasted again
    EXPECT_TRUE(prompts_.Asked().empty());
}

// A in the target already holds "older A"; the paste replaces its content with the copied one.
TEST_F(ClipboardTest, CopyKeepsTheFilesAndPasteOverwrites) {
    Write(to_ + "A", "older A");
    browser_.SetSelection({"A"});
    browser_.Copy();
    EXPECT_EQ(ListFilesIn(from_), (Strings{"A", "B", "C"}));
    Show(to_);
    browser_.Paste();
    EXPECT_EQ(Read(to_ + "A"), "program A");
}

// B disappears after it is selected. The cut gives one message, "Cannot copy B: " followed by the
// system's reason, and stops there: A was copied and removed, while C was neither copied nor
// deleted.
TEST_F(ClipboardTest, CutDeletesOnlyWhatReachedTheClipboard) {
    browser_.SetSelection({"A", "B", "C"});
    fs::remove(from_ + "B"); // gone by the time it is copied
    browser_.Cut();
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].text.rfind("Cannot copy B: ", 0), 0u) << prompts_.Asked()[0].text;
    EXPECT_NE(prompts_.Asked()[0].text.find("No such file"), std::string::npos);
    EXPECT_TRUE(prompts_.allWithDialogOpen);
    EXPECT_EQ(Clip(), (Strings{"A"}));
    // A is safe in the clipboard; C never got there and stays where it was.
    EXPECT_EQ(ListFilesIn(from_), (Strings{"C"}));
}

// A directory named A blocks the paste of A. The paste stops at that first error, so B is never
// written.
TEST_F(ClipboardTest, PasteStopsAtTheFirstErrorAndSaysWhy) {
    browser_.SetSelection({"A", "B"});
    browser_.Copy();
    fs::create_directories(to_ + "A"); // a directory in the way of A
    Show(to_);
    browser_.Paste();
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].text.rfind("Cannot paste A: ", 0), 0u)
        << prompts_.Asked()[0].text;
    EXPECT_FALSE(fs::exists(to_ + "B"));
}

// The first Delete is answered No and removes nothing. The second is answered Yes and removes A
// and C, then clears the selection.
TEST_F(ClipboardTest, DeleteAsksFirst) {
    browser_.SetSelection({"A", "C"});
    prompts_.Push(PromptAnswer::No);
    browser_.Delete();
    EXPECT_EQ(ListFilesIn(from_), (Strings{"A", "B", "C"}));
    prompts_.Push(PromptAnswer::Yes);
    browser_.Delete();
    ASSERT_EQ(prompts_.Asked().size(), 2u);
    EXPECT_EQ(prompts_.Asked()[1].text, "Delete Selected Files?");
    EXPECT_EQ(prompts_.Asked()[1].title, "Querry");
    EXPECT_EQ(ListFilesIn(from_), (Strings{"B"}));
    EXPECT_FALSE(browser_.AnySelected());
}

// With nothing selected, Cut and Copy leave the clipboard's OLD file untouched. Leaving a row with
// a missing path shows " Invalid Path", and Paste then neither creates that path nor touches the
// shown files.
TEST_F(ClipboardTest, NothingSelectedOrNoDirectoryShownDoesNothing) {
    Write(Home() + "ClipBrd/OLD", "x");
    browser_.Cut();
    browser_.Copy();
    EXPECT_EQ(Clip(), (Strings{"OLD"}));

    // " Invalid Path" is no directory to paste into.
    browser_.PrgPaths().SetText(2, 1, Home() + "gone");
    browser_.LeavePath(2, 1);
    browser_.Paste();
    EXPECT_FALSE(fs::exists(Home() + "gone"));
    EXPECT_EQ(ListFilesIn(from_), (Strings{"A", "B", "C"}));
}

} // namespace
} // namespace kvn::test
