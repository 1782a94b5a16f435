// Handing a program over into the run list's active row.
#include "BrowserFixture.h"

namespace kvn::test {
namespace {

class ApplyTest : public BrowserTest {
  protected:
    // Each test starts with the single program SHELF current and run-list row 3 active on its path
    // column, the row the buttons write into.
    void SetUp() override {
        BrowserTest::SetUp();
        dir_ = MakeDir("progs");
        Write(dir_ + "SHELF", "G71X600Y400Z18\n(SHELF)\n");
        Show(dir_);
        browser_.SelectProgram("SHELF");
        host_.runList.SetActive(3, ColPath);
    }
    std::string dir_;
};

// Button 2 writes code "T". The fake pump writes the description into whatever row is active, so
// finding it on row 3 rather than 4 proves the pump ran before the active row moved on.
TEST_F(ApplyTest, ButtonTFillsTheActiveRowAndMovesToTheNext) {
    browser_.ApplyField(2);
    const Grid& rl = host_.runList;
    EXPECT_EQ(rl.Text(3, ColPath), dir_);
    EXPECT_EQ(rl.Text(3, ColProgram), "SHELF");
    EXPECT_EQ(rl.Text(3, ColField), "T");
    // The poll took the row before the active cell moved on.
    EXPECT_EQ(rl.Text(3, ColDescription), "read by the poll");
    EXPECT_FALSE(host_.itemPending);
    EXPECT_EQ(rl.ActiveRow(), 4);
    EXPECT_EQ(GetEntry(rl, 3).field, 5);
}

// Buttons 0 to 5 map in order to S, A, T, R, N, M. Row 1 is made active again each time because
// every apply moves the active row on.
TEST_F(ApplyTest, EachButtonWritesItsOwnCode) {
    const char* codes[] = {"S", "A", "T", "R", "N", "M"};
    for (int n = 0; n < 6; ++n) {
        host_.runList.SetActive(1, ColPath);
        browser_.ApplyField(n);
        EXPECT_EQ(host_.runList.Text(1, ColField), codes[n]);
    }
}

// The clock gains 100 ms on each read and the poll never clears the flag, so the one-second wait
// gives up after about ten pumps, between 8 and 10 here.
TEST_F(ApplyTest, TheWaitForThePollEndsAfterOneSecond) {
    host_.pollClears = false;
    auto now = std::chrono::steady_clock::time_point{};
    browser_.SetClock([&now] { return now += std::chrono::milliseconds(100); });
    EXPECT_EQ(browser_.Apply(13), ProgramBrowser::ApplyResult::Applied);
    EXPECT_TRUE(host_.itemPending); // the poll completes it later
    EXPECT_GE(host_.pumps, 8);
    EXPECT_LE(host_.pumps, 10);
    EXPECT_EQ(host_.runList.ActiveRow(), 4);
}

// The keys are ASCII codes: 13 applies, 27 (Escape) closes, and 32 (space) does nothing and writes
// nothing to row 3.
TEST_F(ApplyTest, EscapeClosesAndOtherKeysDoNothing) {
    EXPECT_EQ(browser_.Apply(27), ProgramBrowser::ApplyResult::Close);
    EXPECT_EQ(browser_.Apply(32), ProgramBrowser::ApplyResult::None);
    EXPECT_TRUE(host_.runList.Text(3, ColProgram).empty());
}

TEST_F(ApplyTest, NothingIsWrittenWithoutAProgramOrIntoTheExecutingRow) {
    Show(MakeDir("other")); // no program current any more
    browser_.ApplyField(0);
    EXPECT_TRUE(host_.runList.Text(3, ColPath).empty());
    EXPECT_TRUE(host_.runList.Text(3, ColField).empty());

    Show(dir_);
    browser_.SelectProgram("SHELF");
    // Row 3 is marked with RowMark and false, which this test treats as the executing row:
    // applying writes nothing and gives exactly one message.
    RowMark(host_.runList, 3, false);
    host_.runList.SetActive(3, ColPath);
    browser_.ApplyField(0);
    EXPECT_TRUE(host_.runList.Text(3, ColProgram).empty());
    EXPECT_TRUE(host_.runList.Text(3, ColField).empty());
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].text, "This program currently executing.");
}

} // namespace
} // namespace kvn::test
