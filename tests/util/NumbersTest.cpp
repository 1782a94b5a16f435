/*
 * Checks the number helpers against tables of exact expected text: NumText writes up to 15
 * significant digits for doubles and 7 for floats, a blank where a non-negative value would take a
 * minus, no zero before the point, and exponent form once the digits run out; FormatCoord rounds
 * to two decimals and keeps at least one; FormatNumber pads the integer and decimal parts to given
 * counts; LeadNum reads the number at the start of a text; AngleOf and the degree functions use a
 * fixed conversion constant. Each parameterised suite feeds one case per value to a single
 * assertion.
 */
#include "util/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn {
namespace {

// The value and the exact text it must be written as, used for doubles and floats alike.
template <typename T> struct TextCase {
    T value;
    const char* text;
};

class NumTextDouble : public ::testing::TestWithParam<TextCase<double>> {};
TEST_P(NumTextDouble, Writes) {
    EXPECT_EQ(NumText(GetParam().value), GetParam().text);
}
// 0.1 + 0.2 prints as .3 because 15 digits round off the binary error; 999999999999999.9 rounds at
// 15 digits to 1E+15 and so switches to exponent form, while 123456789012345 fits and stays plain;
// 0.0001 stays plain but 1.5e-5 does not; negative zero prints as positive.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumTextDouble,
    ::testing::Values(TextCase<double>{5, " 5"}, TextCase<double>{2.5, " 2.5"},
                      TextCase<double>{-3, "-3"}, TextCase<double>{0.5, " .5"},
                      TextCase<double>{-0.25, "-.25"}, TextCase<double>{0, " 0"},
                      TextCase<double>{-0.0, " 0"}, TextCase<double>{0.1 + 0.2, " .3"},
                      TextCase<double>{1.0 / 3, " .333333333333333"},
                      TextCase<double>{123456789012345, " 123456789012345"},
                      TextCase<double>{1e15, " 1E+15"}, TextCase<double>{-2.5e20, "-2.5E+20"},
                      TextCase<double>{999999999999999.9, " 1E+15"},
                      TextCase<double>{0.0001, " .0001"}, TextCase<double>{1.5e-5, " 1.5E-05"},
                      TextCase<double>{-1e-20, "-1E-20"}, TextCase<double>{1e100, " 1E+100"},
                      TextCase<double>{600.125, " 600.125"}));

class NumTextFloat : public ::testing::TestWithParam<TextCase<float>> {};
TEST_P(NumTextFloat, WritesSevenDigits) {
    EXPECT_EQ(NumText(GetParam().value), GetParam().text);
}
// Floats stop at 7 digits: 3.14159265 becomes 3.141593, and 1e7 would need 8 digits so it goes to
// exponent form.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumTextFloat,
    ::testing::Values(TextCase<float>{5.f, " 5"}, TextCase<float>{0.1f, " .1"},
                      TextCase<float>{-2.5f, "-2.5"}, TextCase<float>{1.f / 3, " .3333333"},
                      TextCase<float>{3.14159265f, " 3.141593"},
                      TextCase<float>{1234567.f, " 1234567"}, TextCase<float>{1e7f, " 1E+07"},
                      TextCase<float>{12.7f, " 12.7"}, TextCase<float>{0.00005f, " 5E-05"}));

// Trimming removes only the blank held for the sign, so negatives keep their minus and .5 still
// has no zero before the point.
TEST(NumText, TrimmedFormsDropOnlyTheBlank) {
    EXPECT_EQ(NumTextTrim(2.5), "2.5");
    EXPECT_EQ(NumTextTrim(-2.5), "-2.5");
    EXPECT_EQ(NumTextTrim(0.5f), ".5");
}

class FormatCoordTable : public ::testing::TestWithParam<TextCase<double>> {};
TEST_P(FormatCoordTable, Writes) {
    EXPECT_EQ(FormatCoord(GetParam().value), GetParam().text);
}
// Halves round away from zero even where the double sits just below them, as 2.675 does, giving
// 2.68; a value that rounds to zero loses its minus (-0.004999 gives 0.0); 9.999 carries to 10.0,
// with trailing zeros cut to one decimal.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatCoordTable,
    ::testing::Values(TextCase<double>{12, "12.0"}, TextCase<double>{12.5, "12.5"},
                      TextCase<double>{12.345, "12.35"}, TextCase<double>{-0.5, "-0.5"},
                      TextCase<double>{1234567, "1234567.0"}, TextCase<double>{0.005, "0.01"},
                      TextCase<double>{-2, "-2.0"}, TextCase<double>{0, "0.0"},
                      TextCase<double>{-0.001, "0.0"}, TextCase<double>{-0.004999, "0.0"},
                      TextCase<double>{2.675, "2.68"}, TextCase<double>{-1.005, "-1.01"},
                      TextCase<double>{0.125, "0.13"}, TextCase<double>{9.999, "10.0"},
                      TextCase<double>{1e15, "1000000000000000.0"}));

struct FormatCase {
    double value;
    int minInt, minDec, maxDec;
    const char* text;
};
class FormatNumberTable : public ::testing::TestWithParam<FormatCase> {};
TEST_P(FormatNumberTable, Writes) {
    const auto& c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, c.minInt, c.minDec, c.maxDec), c.text) << c.value;
}
// The counts after the value are the minimum integer digits and the minimum and maximum decimals:
// minInt 0 writes no zero before the point (.500), minDec 0 still keeps the point (2., and a lone
// point for zero), -12.5 with no decimals rounds away from zero to -13., and -0.0004 loses its
// sign.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatNumberTable,
    ::testing::Values(FormatCase{1.0005, 0, 3, 3, "1.001"}, FormatCase{0.5, 0, 3, 3, ".500"},
                      FormatCase{2.345, 3, 2, 2, "002.35"}, FormatCase{1.5, 0, 0, 3, "1.5"},
                      FormatCase{2, 0, 0, 3, "2."}, FormatCase{123.4565, 0, 0, 3, "123.457"},
                      FormatCase{-0.0004, 0, 3, 3, ".000"}, FormatCase{9.9996, 0, 3, 3, "10.000"},
                      FormatCase{-12.5, 0, 0, 0, "-13."}, FormatCase{0, 0, 0, 3, "."},
                      FormatCase{1e-20, 1, 1, 2, "0.0"}));

struct LeadCase {
    const char* text;
    double value;
};
class LeadNumTable : public ::testing::TestWithParam<LeadCase> {};
TEST_P(LeadNumTable, Reads) {
    EXPECT_DOUBLE_EQ(LeadNum(GetParam().text), GetParam().value) << GetParam().text;
}
// Blanks, tabs and newlines inside the number are skipped (1 0 is 10) but a carriage return ends
// it; D works as E; &H and &O read hex and octal, and 8 is no octal digit so &o8 is 0; a second
// sign, a lone point or an overflowing 1e999 give 0, and a second point ends the number at 1.2.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LeadNumTable,
    ::testing::Values(LeadCase{"10Y20", 10}, LeadCase{"1D2", 100}, LeadCase{"1 0", 10},
                      LeadCase{"Y10", 0}, LeadCase{"", 0}, LeadCase{"  -3.5", -3.5},
                      LeadCase{"+.5", 0.5}, LeadCase{"- 2", -2}, LeadCase{"1e3", 1000},
                      LeadCase{"2d-1", 0.2}, LeadCase{"1.5E+2X", 150}, LeadCase{"1E", 1},
                      LeadCase{"1E+", 1}, LeadCase{"3 E 1", 30}, LeadCase{"1\t2\n3", 123},
                      LeadCase{"1\r2", 1}, LeadCase{"&H1F", 31}, LeadCase{"&hff", 255},
                      LeadCase{"&O17", 15}, LeadCase{"&o8", 0}, LeadCase{"&X1", 0},
                      LeadCase{"-", 0}, LeadCase{".", 0}, LeadCase{"--1", 0},
                      LeadCase{"1.2.3", 1.2}, LeadCase{" 12abc", 12}, LeadCase{"1e999", 0},
                      LeadCase{" 1.5E-05", 1.5e-5}));

struct AngleCase {
    double x2, y2, degrees;
};
class AngleOfTable : public ::testing::TestWithParam<AngleCase> {};
TEST_P(AngleOfTable, FromOrigin) {
    EXPECT_NEAR(AngleOf(0, 0, GetParam().x2, GetParam().y2), GetParam().degrees, 1e-4);
}
// Angles run from 0 to 360 counterclockwise from +X, so 1, -1 gives 315, not -45; two equal points
// give 0.
INSTANTIATE_TEST_SUITE_P(Numbers, AngleOfTable,
                         ::testing::Values(AngleCase{1, 1, 45}, AngleCase{-1, 1, 135},
                                           AngleCase{-1, -1, 225}, AngleCase{1, -1, 315},
                                           AngleCase{0, -1, 270}, AngleCase{0, 1, 90},
                                           AngleCase{-1, 0, 180}, AngleCase{1, 0, 0},
                                           AngleCase{0, 0, 0}));

TEST(Degrees, UseTheMachineConstant) {
    // The constant, not exact pi, shows in the results.
    EXPECT_NE(SinD(90), 1.0);
    EXPECT_DOUBLE_EQ(SinD(90), std::sin(1.5707965));
    EXPECT_DOUBLE_EQ(CosD(180), std::cos(180 * 0.017453294444444444));
    EXPECT_DOUBLE_EQ(AngleOf(0, 0, 1, 1), std::atan(1.0) / 0.017453294444444444);
    // From 5, 5 to 4, 6 the step is -1, 1: the arctangent of -1 gives -45 and the 180 added for a
    // step toward -X brings it to 135.
    EXPECT_DOUBLE_EQ(AngleOf(5, 5, 4, 6), 180 + std::atan(-1.0) / 0.017453294444444444);
    // A NaN coordinate yields 0 rather than NaN.
    EXPECT_EQ(AngleOf(0, 0, std::numeric_limits<double>::quiet_NaN(), 1), 0);
}

} // namespace
} // namespace kvn
