// Compressed labels: check digits, expansion in memory and through the home's files, and
// refusal of damaged data.
#include <gtest/gtest.h>

#include <filesystem>

#include "barcode/LabelCompression.h"
#include "platform/AtomicFile.h"
#include "support/ScratchDir.h"

namespace kvn::test {

namespace {
const std::string kCaret = "PANEL1^US^X600^Y400^Z18!G71 X600 Y400 Z18\r\n(P)\r\n";

// The label's text expanded in memory (no file route expected).
std::optional<std::string> ExpandLabel(const std::string& label) {
    return kvn::ExpandLabel(label, "/nonexistent/").text;
}

// A caret label of exactly n characters.
std::string CaretOfLength(size_t n) {
    std::string text = kCaret;
    text.resize(n, 'G');
    return text;
}
} // namespace

TEST(LabelCompression, ExpandsWhatWasCompressedPaddedToTheBuffer) {
    const std::string label = CompressLabel(kCaret);
    ASSERT_EQ(static_cast<unsigned char>(label[0]), 241);
    EXPECT_EQ(label.substr(3, 5), "000" + std::to_string(kCaret.size()));
    const auto text = ExpandLabel(label);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), static_cast<size_t>(kLabelBufferSize));
    EXPECT_EQ(text->substr(0, kCaret.size()), kCaret);
    EXPECT_EQ(text->find_first_not_of(' ', kCaret.size()), std::string::npos);
}

TEST(LabelCompression, CheckDigitsAreTheSecondToFourthDigitsOfTheSignedCrc) {
    // zlib's CRC-32 of "123456789" is CBF43926, a positive 3421780262 - 2^32 as signed.
    EXPECT_EQ(LabelCrc("123456789"), -873187034);
    EXPECT_EQ(LabelCheckDigits("123456789"), "731"); // of "-873187034"
}

TEST(LabelCompression, WrongCheckDigitsOrDamagedDataAreRefused) {
    std::string label = CompressLabel(kCaret);
    std::string wrong = label;
    wrong[8] = wrong[8] == '9' ? '8' : '9';
    EXPECT_FALSE(ExpandLabel(wrong));

    std::string unchecked = CompressLabel(kCaret, false);
    EXPECT_EQ(unchecked.substr(8, 3), "000");
    EXPECT_TRUE(ExpandLabel(unchecked));
    unchecked[15] ^= 0x55; // no check to catch it, but the stream no longer expands
    EXPECT_FALSE(ExpandLabel(unchecked));
}

class LabelFileRoute : public ::testing::Test {
  protected:
    std::string Cmp() const { return home_.Dir() + "Temp.Cmp"; }
    std::string Dat() const { return home_.Dir() + "Temp.Dat"; }
    ScratchDir home_{"kvn_label_files"};
};

TEST_F(LabelFileRoute, JustAboveTheBoundTheFilesCarryTheLabelUnchecked) {
    const std::string big = CaretOfLength(kCheckedLimit + 1);
    std::string label = CompressLabel(big);
    label.replace(8, 3, label.substr(8, 3) == "999" ? "998" : "999"); // wrong, and not looked at
    const Expansion e = kvn::ExpandLabel(label, home_.Dir());
    ASSERT_TRUE(e.text) << e.fileError;
    EXPECT_EQ(*e.text, big); // the file's content, not padded
    EXPECT_EQ(ReadWholeFile(Cmp()), label.substr(11));
    EXPECT_EQ(ReadWholeFile(Dat()), big);
    for (const auto& f : std::filesystem::directory_iterator(home_.Path()))
        EXPECT_FALSE(IsTemporaryName(f.path().filename().string())) << f.path();

    // The next long label replaces both; damaged data leave the expansion of the last one.
    std::string damaged = CompressLabel(CaretOfLength(kCheckedLimit + 500));
    damaged[40] ^= 0x55;
    EXPECT_FALSE(kvn::ExpandLabel(damaged, home_.Dir()).text);
    EXPECT_EQ(ReadWholeFile(Cmp()), damaged.substr(11));
    EXPECT_EQ(ReadWholeFile(Dat()), big);
}

TEST_F(LabelFileRoute, AtTheBoundTheLabelIsCheckedInMemoryAndNoFileIsWritten) {
    const std::string text = CaretOfLength(kCheckedLimit);
    std::string label = CompressLabel(text);
    const auto e = kvn::ExpandLabel(label, home_.Dir());
    ASSERT_TRUE(e.text);
    EXPECT_EQ(e.text->substr(0, text.size()), text);
    EXPECT_EQ(e.text->size(), static_cast<size_t>(kLabelBufferSize));
    label.replace(8, 3, label.substr(8, 3) == "999" ? "998" : "999");
    EXPECT_FALSE(kvn::ExpandLabel(label, home_.Dir()).text);
    EXPECT_FALSE(FileExists(Cmp()));
    EXPECT_FALSE(FileExists(Dat()));
}

TEST_F(LabelFileRoute, AHomeThatCannotBeWrittenIsReportedNotTakenForDamage) {
    const Expansion e =
        kvn::ExpandLabel(CompressLabel(CaretOfLength(kCheckedLimit + 1)), home_.Dir() + "missing/");
    EXPECT_FALSE(e.text);
    EXPECT_NE(e.fileError.find("Temp.Cmp"), std::string::npos);
}

} // namespace kvn::test
