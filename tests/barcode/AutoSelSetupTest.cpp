// The automatic field selection settings: loading, saving, the trigger controls and the
// trigger test.
#include <gtest/gtest.h>

#include <memory>

#include "barcode/AutoSelSetup.h"
#include "config/Config.h"
#include "support/ScratchDir.h"
#include "util/Numbers.h"

namespace kvn::test {

namespace {
// Turns the Barcode key's stored text into an int through LeadNum, so flags can be compared as
// numbers.
int LeadNumOf(const char* key) {
    return static_cast<int>(LeadNum(ReadIni("Barcode", key)));
}
} // namespace

class AutoSelTest : public ::testing::Test {
  protected:
    // Each test gets a fresh scratch folder as the application folder, so every ReadIni starts
    // from no keys and no test sees another's settings.
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDir>("kvn_autosel");
        SetAppDir(scratch_->Dir());
    }
    std::unique_ptr<ScratchDir> scratch_;
};

TEST_F(AutoSelTest, MissingKeysLeaveEmptyCodesAndTheBarcodeSource) {
    AutoSelSetup s;
    s.Load();
    for (const auto& c : s.codes)
        EXPECT_EQ(c, "");
    EXPECT_FALSE(s.checks[BoxS]);
    EXPECT_EQ(s.source, MirrorSource::Barcode);
    EXPECT_TRUE(s.mirrorSel);
    EXPECT_FALSE(s.TriggerEnabled());
}

TEST_F(AutoSelTest, OkWritesWhatLoadingReadsBack) {
    AutoSelSetup s;
    s.Load();
    // Codes go in mixed case; the saved FieldCode_SFN reads "N", so saving stores them in upper
    // case.
    s.codes = {"n", "M", "S", "A", "T", "R"};
    s.checks[BoxS] = true;
    s.ClickSource(MirrorSource::ProgramName);
    s.ClickAlign(true);
    s.SetTrigger("MIR");
    s.ScrollTo(5);
    s.Save();
    EXPECT_EQ(ReadIni("Barcode", "FieldCode_SFN"), "N");
    EXPECT_EQ(LeadNumOf("FieldFlag_SFM"), 1);
    EXPECT_EQ(LeadNumOf("FieldFlag_SFA"), 0);
    EXPECT_EQ(LeadNumOf("AutoSelSetting"), 1);
    EXPECT_EQ(ReadIni("Barcode", "PNameMirrorText"), "MIR");

    AutoSelSetup t;
    t.Load();
    EXPECT_EQ(t.codes[BoxN], "N");
    EXPECT_TRUE(t.checks[BoxS]);
    EXPECT_FALSE(t.checks[BoxA]);
    EXPECT_EQ(t.source, MirrorSource::ProgramName);
    EXPECT_TRUE(t.mirrorSel);
    EXPECT_TRUE(t.alignLeft);
    EXPECT_EQ(t.trigger, "MIR");
    EXPECT_EQ(t.ScrollPos(), 5);
    // With left alignment at position 5 the three-character trigger follows four '?' and precedes
    // five, 12 places in all.
    EXPECT_EQ(t.Display(), "????MIR?????");
    // Right-hand position: max = 13 - 3 = 10, so R = 10 - 5 + 1 = 6.
    EXPECT_EQ(t.PosDispLeft(), "5 From Left");
    EXPECT_EQ(t.PosDispRight(), "6 From Right");
}

// PNameMSel "0" turns the mirror selection off even though the program name is the source.
TEST_F(AutoSelTest, ZeroPNameMSelOpensWithNormAndMirror) {
    WriteIni("Barcode", "AutoSelSetting", "1");
    WriteIni("Barcode", "PNameMSel", "0");
    AutoSelSetup s;
    s.Load();
    EXPECT_EQ(s.source, MirrorSource::ProgramName);
    EXPECT_FALSE(s.mirrorSel);
}

TEST_F(AutoSelTest, SwitchingSourcesRestoresEachTrigger) {
    AutoSelSetup s;
    s.Load();
    s.PressOption();
    s.ClickSource(MirrorSource::ProgramName);
    s.ClickAlign(true);
    s.SetTrigger("AB");
    s.ScrollTo(3);
    s.PressOption();
    s.ClickSource(MirrorSource::Comment);
    // The comment source opens with no trigger of its own.
    EXPECT_EQ(s.trigger, "");
    s.SetTrigger("XYZ");
    s.PressOption();
    s.ClickSource(MirrorSource::ProgramName);
    // Returning to the program name brings back its trigger, position and alignment, which were
    // not lost when XYZ was set for the comment source.
    EXPECT_EQ(s.trigger, "AB");
    EXPECT_EQ(s.ScrollPos(), 3);
    EXPECT_TRUE(s.alignLeft);
    // For "AB", ScrollMax is 13 - 2 = 11.
    EXPECT_EQ(s.ScrollMax(), 11);
}

struct TriggerCase {
    const char* trigger;
    bool left;
    int pos;
    const char* program;
    int expected;
};

class MirrorTriggeredTest : public AutoSelTest,
                            public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(MirrorTriggeredTest, ComparesAtTheDisplayedPlace) {
    const TriggerCase& c = GetParam();
    AutoSelSetup s;
    s.Load();
    s.ClickSource(MirrorSource::ProgramName);
    s.ClickAlign(c.left);
    s.SetTrigger(c.trigger);
    s.ScrollTo(c.pos);
    // With left alignment at position 5, "PANEMIRROR" has MIR starting at its fifth character and
    // matches, while "PANELMIRROR" has it at the sixth and does not; the lowercase case shows that
    // case and blanks around the name are ignored.
    EXPECT_EQ(s.MirrorTriggered(c.program, "DESCRIPTION"), c.expected);
    // Once ClickProduct(false) is applied and alignment, trigger and position are set again, the
    // same setup must give the negated result, so the sign of MirrorTriggered follows that choice.
    s.ClickProduct(false);
    s.ClickAlign(c.left);
    s.SetTrigger(c.trigger);
    s.ScrollTo(c.pos);
    EXPECT_EQ(s.MirrorTriggered(c.program, "DESCRIPTION"), -c.expected);
}

// Right-aligned: with max = 13 - L, R = max - pos + 1 and the trigger ends R - 1 characters
// before the end of the name.
INSTANTIATE_TEST_SUITE_P(
    Table, MirrorTriggeredTest,
    ::testing::Values(TriggerCase{"MIR", true, 5, "PANEMIRROR", 1},
                      TriggerCase{"MIR", true, 5, "PANELMIRROR", 0},
                      TriggerCase{"mir", true, 5, " panemirror ", 1},
                      TriggerCase{"*", true, 9, "P", 1}, TriggerCase{"*", true, 1, "", 0},
                      TriggerCase{"XY", false, 11, "ABCXY", 1},  // R 1: at the very end
                      TriggerCase{"XY", false, 9, "ABCXY12", 1}, // R 3
                      TriggerCase{"XYZ", false, 8, "AXYZ12", 1}, // R 3 for three characters
                      TriggerCase{"XYZ", false, 8, "AXYZ1", 0},
                      TriggerCase{"XY", false, 6, "ABCXY", 0})); // R 6 is not inside 5

} // namespace kvn::test
