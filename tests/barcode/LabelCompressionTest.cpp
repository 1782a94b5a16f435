// Compressed labels: check digits, expansion, and refusal of damaged data.
#include <gtest/gtest.h>

#include "barcode/LabelCompression.h"

namespace kvn::test {

namespace {
const std::string kCaret = "PANEL1^US^X600^Y400^Z18!G71 X600 Y400 Z18\r\n(P)\r\n";
}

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

TEST(LabelCompression, LongTextsAreExpandedWithoutCheckOrPadding) {
    const std::string big = kCaret + std::string(30000, 'G');
    std::string label = CompressLabel(big);
    label.replace(8, 3, "999"); // wrong, but not looked at above the limit
    const auto text = ExpandLabel(label);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, big);
}

} // namespace kvn::test
