/*
 * Checks the util helpers with fixed inputs: path splitting across both separator kinds, appending
 * a trailing separator, trimming, case and prefix helpers, in-place replacement, cell access
 * through SetCell/GetCell, and millisecond rounding in Wait. The tests share no state. Each one
 * builds its own Grid or string.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "util/GridCells.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {
namespace {

// One row of the parameterised table: a full path, and the directory and name that PathOf and
// NameOf must split it into.
struct PathCase {
    const char* path;
    const char* dir;
    const char* name;
};
class PathSplit : public ::testing::TestWithParam<PathCase> {};
TEST_P(PathSplit, BothSeparators) {
    EXPECT_EQ(PathOf(GetParam().path), GetParam().dir);
    EXPECT_EQ(NameOf(GetParam().path), GetParam().name);
}
// The last separator of either kind ends the directory, so "a\\b/c" splits into "a\\b/" and "c". A
// bare name has an empty directory, a trailing separator leaves an empty name, and the empty
// string gives two empty parts.
INSTANTIATE_TEST_SUITE_P(Paths, PathSplit,
                         ::testing::Values(PathCase{"C:\\A\\B.NC", "C:\\A\\", "B.NC"},
                                           PathCase{"/data/progs/P1.NC", "/data/progs/", "P1.NC"},
                                           PathCase{"a\\b/c", "a\\b/", "c"},
                                           PathCase{"P1.NC", "", "P1.NC"},
                                           PathCase{"/data/", "/data/", ""}, PathCase{"", "", ""}));

TEST(Paths, AddBackslashTrimsAndAddsTheHostSeparator) {
    EXPECT_EQ(AddBackslash("/data/progs"), "/data/progs/");
    EXPECT_EQ(AddBackslash("  /data/progs  "), "/data/progs/");
    EXPECT_EQ(AddBackslash("/data/progs/"), "/data/progs/");
    EXPECT_EQ(AddBackslash("C:\\PROGS\\"), "C:\\PROGS\\");
    EXPECT_EQ(AddBackslash("   "), ""); // no directory is not the root
    // HostPath turns each backslash into a forward slash: "C:\\A\\B.NC" becomes "C:/A/B.NC".
    EXPECT_EQ(HostPath("C:\\A\\B.NC"), "C:/A/B.NC");
}

TEST(Strings, Helpers) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t"); // blanks only
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    // Only the ASCII letters are raised: byte 0xF1 comes back unchanged between them.
    EXPECT_EQ(Upper("g71 x\xF1z"), "G71 X\xF1Z");
    EXPECT_TRUE(IEquals("Comm", "COMM"));
    EXPECT_FALSE(IEquals("Comm", "Com"));
    EXPECT_TRUE(StartsWith("G71X", "G71"));
    EXPECT_FALSE(StartsWith("G7", "G71"));
    EXPECT_EQ(RemoveBlanks(" a b c "), "abc");
    std::string s = "aXbXc";
    ReplaceAll(s, "X", "XX"); // the replacement is not searched again
    EXPECT_EQ(s, "aXXbXXc");
    // An empty search string leaves s as it was instead of matching at every position.
    ReplaceAll(s, "", "y");
    EXPECT_EQ(s, "aXXbXXc");
}

// SetCell and GetCell both move the grid's active cell to the cell they touch. Row 0, the heading
// row, can still be written through SetCell.
TEST(GridCells, SetAndGetMoveTheActiveCell) {
    Grid g(3, 3);
    SetCell(g, 2, 3, "x");
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.ActiveCol(), 3);
    g.SetActive(1, 1);
    EXPECT_EQ(GetCell(g, 2, 3), "x");
    EXPECT_EQ(g.ActiveRow(), 2);
    SetCell(g, 0, 1, "Heading");
    EXPECT_EQ(g.Text(0, 1), "Heading");
}

// A column of 0 or a negative row or column makes SetCell a no-op. The text, the Revision counter
// and the active cell, here (1, 1), all stay as they were.
TEST(GridCells, SetCellRefusesColumnZeroAndNegativeRows) {
    Grid g(3, 3);
    g.SetText(1, 0, "1");
    const auto rev = g.Revision();
    SetCell(g, 1, 0, "x");
    SetCell(g, -1, 1, "x");
    SetCell(g, 1, -1, "x");
    EXPECT_EQ(g.Text(1, 0), "1");
    EXPECT_EQ(g.Revision(), rev);
    EXPECT_EQ(g.ActiveRow(), 1);
    EXPECT_EQ(g.ActiveCol(), 1);
}

// Wait takes seconds and sleeps the rounded milliseconds: 0.0204 s gives 20 ms. The negative and
// the 0.0004 s calls add nothing, so only a lower bound of 20 ms is checked.
TEST(Wait, SleepsTheRoundedMilliseconds) {
    const auto t0 = std::chrono::steady_clock::now();
    Wait(0.0204f);
    Wait(-1.f);
    Wait(0.0004f); // rounds to no wait
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
}

} // namespace
} // namespace kvn
