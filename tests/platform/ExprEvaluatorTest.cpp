/*
 * These tests check the expression evaluator through tables of text and expected values:
 * arithmetic, comparisons and logic, names and functions, and text that stops partway. Separate
 * tests check the order in which the name lookup is asked, private bytes read as name letters,
 * random and deeply nested text, and Read's fault report. Read gives a fault, a flag for whether
 * the whole text was read, and a value. For faultless text that value matches Evaluate.
 */
#include "platform/ExprEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kvn {
namespace {

// The trigonometric expectations multiply degrees by this factor, so SIN, COS and TAN take degrees
// and ATN gives them back.
constexpr double kDeg = 0.017453294444444444;

struct Case {
    const char* text;
    double value;
};

class ExprTable : public ::testing::TestWithParam<Case> {};

// The lookup knows only A, B and R50 and gives nullopt for other names. std::less<> lets find take
// the string_view as it is.
TEST_P(ExprTable, Evaluates) {
    const std::map<std::string, double, std::less<>> vars{{"A", 2}, {"B", 3}, {"R50", 7}};
    auto lookup = [&](std::string_view name) -> std::optional<double> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate(GetParam().text, lookup), GetParam().value)
        << "text: \"" << GetParam().text << "\"";
}

// Minus and division group to the left (10-4-3 is 3), while ^ groups to the right (2^3^2 is 2^9 =
// 64). A leading minus binds looser than ^, so -2^2 is -4.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ExprTable,
                         ::testing::Values(Case{"42", 42}, Case{" 2.5 ", 2.5}, Case{".5", 0.5},
                                           Case{"5.", 5}, Case{"1.5E-05", 1.5e-5},
                                           Case{"1E+15", 1e15}, Case{"1+2*3", 7},
                                           Case{"(1+2)*3", 9}, Case{"10-4-3", 3}, Case{"12/4/3", 1},
                                           Case{"2^3", 8}, Case{"2^3^2", 64}, Case{"-2^2", -4},
                                           Case{"2^-1", 0.5}, Case{"--3", 3}, Case{"-(1+2)", -3},
                                           Case{"+4", 4}, Case{"2 * ( 3 + 4 ) ", 14}));

// Comparisons give 1 or 0, and & binds tighter than |: 1 | 0 & 0 is 1 | 0, which is 1. Any nonzero
// value counts as true, so 5 & 2 is 1.
INSTANTIATE_TEST_SUITE_P(Logic, ExprTable,
                         ::testing::Values(Case{"1<2", 1}, Case{"2<1", 0}, Case{"2>1", 1},
                                           Case{"2=2", 1}, Case{"2<>2", 0}, Case{"2<>3", 1},
                                           Case{"2<=2", 1}, Case{"3<=2", 0}, Case{"2>=3", 0},
                                           Case{"1+1=2", 1}, Case{" 1<2 &  3<4", 1},
                                           Case{" 1<2 & 4<3", 0}, Case{" 2<1 | 3<4", 1},
                                           Case{"0 | 0", 0}, Case{"1 | 0 & 0", 1},
                                           Case{"5 & 2", 1}));

// An unknown name such as Q reads as 0. Function names ignore case, INT rounds down (-1.5 gives
// -2), and a blank may stand before the parenthesis.
INSTANTIATE_TEST_SUITE_P(
    NamesAndFunctions, ExprTable,
    ::testing::Values(Case{"A", 2}, Case{"A*B", 6}, Case{"R50+1", 8}, Case{"Q", 0},
                      Case{"ABS(-3)", 3}, Case{"abs(-3)", 3}, Case{"INT(2.7)", 2},
                      Case{"INT(-1.5)", -2}, Case{"SQR(16)", 4},
                      Case{"SIN(30)", std::sin(30 * kDeg)}, Case{"COS(60)", std::cos(60 * kDeg)},
                      Case{"TAN(45)", std::tan(45 * kDeg)}, Case{"ATN(1)", std::atan(1.0) / kDeg},
                      Case{"ABS (A-5)", 3}, Case{"SIN(ABS(-90))", std::sin(90 * kDeg)}));

// What cannot be read completely gives its leading complete expression, or 0 without one.
INSTANTIATE_TEST_SUITE_P(Incomplete, ExprTable,
                         ::testing::Values(Case{"1 B=2", 1}, Case{"1+", 1}, Case{"2*(3", 2},
                                           Case{"(1+2", 0}, Case{"4 5", 4}, Case{"3)", 3},
                                           Case{"", 0}, Case{"   ", 0}, Case{"*", 0}, Case{"))", 0},
                                           Case{"1<", 1}, Case{"1 &", 1}, Case{"2^", 2},
                                           Case{"SIN(", 0}, Case{"1/0", 0}, Case{"SQR(-1)", 0},
                                           Case{"2E", 2}));

// Each name is asked for once, in text order. Each gives 1, so X1+Y2*ZZ is 1 + 1*1 = 2.
TEST(ExprEvaluator, AsksTheLookupForEveryNameInOrder) {
    std::vector<std::string> asked;
    auto lookup = [&](std::string_view name) -> std::optional<double> {
        asked.emplace_back(name);
        return 1;
    };
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate("X1+Y2*ZZ", lookup), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"X1", "Y2", "ZZ"}));
}

TEST(ExprEvaluator, PrivateBytesReadAsNameLetters) {
    // Callers hide letters such as E from the number reader behind bytes of their own.
    const std::string text = "2\x01+\xC5";
    std::vector<std::string> asked;
    auto lookup = [&](std::string_view name) -> std::optional<double> {
        asked.emplace_back(name);
        return 5;
    };
    // A name byte right after the number 2 ends the complete expression there, as "4 5" gives 4.
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate(text, lookup), 2);
    // Standing alone, the byte is a name and the lookup's 5 is used.
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate("2*\x01", lookup), 10);
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate("\xC5+1", lookup), 6);
}

TEST(ExprEvaluator, SurvivesArbitraryText) {
    std::mt19937 rng(12345);
    // The alphabet mixes digits, operators, function letters, a tab and two private bytes.
    const std::string alphabet = "0123456789.+-*/^()<>=&|ABSINTQRCOE \t\x01\xff";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> len(0, 40);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int n = len(rng); n > 0; --n)
            text.push_back(alphabet[pick(rng)]);
        EXPECT_TRUE(std::isfinite(ExprEvaluator::Evaluate(text))) << text;
    }
    // Deep nesting ends the parse, not the stack.
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate(std::string(100000, '(') + "1"), 0);
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate(std::string(100000, '-') + "1"), 0);
    EXPECT_DOUBLE_EQ(ExprEvaluator::Evaluate(std::string(20, '(') + "7" + std::string(20, ')')), 7);
}

// Read tells a real 0 apart from a failed one. Overflow, division by zero and the square root of a
// negative all report NotFinite with value 0, and 500 levels report TooDeep without the whole text
// read.
TEST(ExprEvaluator, ReadingTellsAFailedValueFromAZero) {
    using F = ExprEvaluator::Fault;
    struct Case {
        std::string text;
        F fault;
        bool whole;
        double value;
    } cases[] = {
        {"1+2", F::None, true, 3},
        {"0", F::None, true, 0},
        {"1 B=2", F::None, false, 1},
        {"10^400", F::NotFinite, true, 0},
        {"-10^400", F::NotFinite, true, 0},
        {"1/(10^400)", F::NotFinite, true, 0}, // overflow on the way counts
        {"1/0", F::NotFinite, true, 0},
        {"SQR(-1)", F::NotFinite, true, 0},
        {"1e999", F::NotFinite, true, 0},
        {std::string(500, '(') + "1" + std::string(500, ')'), F::TooDeep, false, 0},
        {std::string(500, '-') + "1", F::TooDeep, false, 0},
    };
    for (const auto& c : cases) {
        const auto r = ExprEvaluator::Read(c.text);
        EXPECT_EQ(r.fault, c.fault) << c.text.substr(0, 30);
        EXPECT_EQ(r.whole, c.whole) << c.text.substr(0, 30);
        EXPECT_EQ(r.value, c.value) << c.text.substr(0, 30);
        if (c.fault == F::None) {
            // Without a fault, Evaluate and Read agree on the value.
            EXPECT_EQ(r.value, ExprEvaluator::Evaluate(c.text)) << c.text;
        }
    }
}

} // namespace
} // namespace kvn
