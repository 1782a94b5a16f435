/*
 * Checks FieldSplitter against a table of texts and separator sets. Each listed separator
 * character ends a field, so n separators give n+1 fields: "a b  c" with three spaces gives four
 * fields. Fields are numbered from 1, and fields 0 and Count()+1 read as empty.
 */
#include "platform/FieldSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvn {
namespace {

struct Case {
    const char* text;
    const char* separators;
    std::vector<std::string> fields;
};

class FieldSplitterTable : public ::testing::TestWithParam<Case> {};

TEST_P(FieldSplitterTable, Splits) {
    const Case& c = GetParam();
    FieldSplitter f(c.text, c.separators);
    ASSERT_EQ(f.Count(), static_cast<int>(c.fields.size()));
    for (int i = 1; i <= f.Count(); ++i)
        EXPECT_EQ(f.Field(i), c.fields[static_cast<size_t>(i - 1)]) << "field " << i;
    EXPECT_EQ(f.Field(0), "");
    EXPECT_EQ(f.Field(f.Count() + 1), "");
}

// The G-code cases show that only separators are dropped and everything else stays in its field,
// spaces included: "G71 X600 Y400" split at X and Y gives "G71 ", "600 " and "400".
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldSplitterTable,
    ::testing::Values(Case{"a,b,c", ",", {"a", "b", "c"}}, Case{"abc", ",", {"abc"}},
                      Case{"", ",", {""}}, Case{"a,,b", ",", {"a", "", "b"}},
                      Case{"a,", ",", {"a", ""}}, Case{",a", ",", {"", "a"}},
                      Case{"G71X600Y400Z18", "XYZT", {"G71", "600", "400", "18"}},
                      Case{"G71 X600 Y400", "XYZT", {"G71 ", "600 ", "400"}},
                      Case{"a b  c", " ", {"a", "b", "", "c"}},
                      Case{"(desc) x", "()", {"", "desc", " x"}}));

// The copy keeps its own fields after the original is split again. Split replaces every earlier
// field rather than adding to them.
TEST(FieldSplitter, CopiesStayValidAndResplitReplaces) {
    FieldSplitter a("one;two", ";");
    FieldSplitter b = a;
    a.Split("x", ";");
    EXPECT_EQ(b.Field(2), "two");
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.FieldText(1), "x");
}

} // namespace
} // namespace kvn
