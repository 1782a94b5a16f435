/*
 * Tests Grid, a table of text cells. Row 0 and column 0 hold headings, and rows and columns from 1
 * hold data. Each cell also carries colours, a lock and drop-down items, and the grid keeps an
 * active cell, hidden columns and a revision counter. Reads outside the grid return defaults and
 * writes there change nothing. Inserting or deleting a row shifts the data rows but keeps the row
 * count and the headings.
 */
#include "platform/Grid.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

// A 4 x 2 grid whose data cells read "r<row>c<col>".
Grid Numbered() {
    // Row 0 and column 0 are filled too, so the tests can tell headings from data after a shift.
    Grid g(4, 2);
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 2; ++c)
            g.SetText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    return g;
}

// Collects column col from row 0 to Rows(), heading included, so a whole shift shows up in one
// vector.
std::vector<std::string> Column(const Grid& g, int col) {
    std::vector<std::string> out;
    for (int r = 0; r <= g.Rows(); ++r)
        out.push_back(g.Text(r, col));
    return out;
}

TEST(Grid, OutOfRangeReadsEmptyAndWritesNothing) {
    Grid empty;
    EXPECT_EQ(empty.Text(0, 0), "");
    EXPECT_EQ(empty.Text(5, 5), "");
    Grid g = Numbered();
    // The out-of-range writes below must leave this revision unchanged, which shows they altered
    // nothing.
    const auto rev = g.Revision();
    g.SetText(5, 1, "x");
    g.SetText(1, 3, "x");
    g.SetText(-1, 1, "x");
    g.SetBackColour(9, 9, colours::Red);
    EXPECT_EQ(g.Revision(), rev);
    EXPECT_EQ(g.Text(-1, 0), "");
    EXPECT_EQ(g.BackColour(9, 9), colours::White);
    EXPECT_TRUE(g.DropDownItems(9, 9).empty());
    EXPECT_FALSE(g.Locked(9, 9));
}

TEST(Grid, ResizeKeepsWhatFits) {
    Grid g = Numbered();
    g.SetColHidden(2, true);
    // Shrinking to 2 rows and growing to 3 columns keeps the overlapping cells and column 2's
    // hidden flag. The new column 3 starts empty and visible.
    g.Resize(2, 3);
    EXPECT_EQ(g.Text(2, 2), "r2c2");
    EXPECT_EQ(g.Text(0, 1), "r0c1");
    EXPECT_EQ(g.Text(2, 3), "");
    EXPECT_EQ(g.Text(3, 1), "");
    EXPECT_TRUE(g.ColHidden(2));
    EXPECT_FALSE(g.ColHidden(3));
}

TEST(Grid, InsertRowShiftsDownAndDropsTheLast) {
    Grid g = Numbered();
    g.SetBackColour(2, 1, colours::Red);
    g.SetLocked(2, 2, true);
    g.SetLocked(3, 2, true);
    // The row count stays 4, so old rows 2 and 3 move to rows 3 and 4 and old row 4 is lost.
    // Column 0 is not shifted.
    g.InsertRow(2);
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"r0c1", "r1c1", "", "r2c1", "r3c1"}));
    EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"r0c0", "r1c0", "r2c0", "r3c0", "r4c0"}));
    EXPECT_EQ(g.BackColour(3, 1), colours::Red);   // the colour moved with its row
    EXPECT_EQ(g.BackColour(2, 1), colours::White); // the new row has none
    EXPECT_TRUE(g.Locked(2, 2));                   // but keeps the column's lock
}

TEST(Grid, DeleteRowShiftsUpAndAddsAnEmptyLast) {
    Grid g = Numbered();
    g.SetBackColour(3, 2, colours::Yellow);
    // Old rows 3 and 4 move up to rows 2 and 3, and row 4 is left empty. Yellow moves with its row
    // from (3,2) to (2,2). Deleting row 0 or row 5, past the end, is ignored.
    g.DeleteRow(2);
    EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"r0c2", "r1c2", "r3c2", "r4c2", ""}));
    EXPECT_EQ(g.BackColour(2, 2), colours::Yellow);
    g.DeleteRow(0); // headings stay
    g.DeleteRow(5);
    EXPECT_EQ(g.Text(0, 2), "r0c2");
    EXPECT_EQ(g.Text(1, 2), "r1c2");
}

TEST(Grid, InsertAtTheLastRowOnlyClearsIt) {
    Grid g = Numbered();
    // At the last row there is nothing to shift down into, so row 4 is simply cleared.
    g.InsertRow(4);
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"r0c1", "r1c1", "r2c1", "r3c1", ""}));
}

TEST(Grid, ClearKeepsHeadingsColoursAndLocks) {
    Grid g = Numbered();
    g.SetBackColour(1, 1, colours::Green);
    g.SetLocked(1, 1, true);
    g.ClearRow(2);
    EXPECT_EQ(g.Text(2, 1), "");
    EXPECT_EQ(g.Text(2, 0), "r2c0");
    EXPECT_EQ(g.Text(3, 1), "r3c1");
    g.ClearData();
    EXPECT_EQ(g.Text(1, 1), "");
    EXPECT_EQ(g.Text(4, 2), "");
    EXPECT_EQ(g.Text(0, 1), "r0c1");
    EXPECT_EQ(g.Text(1, 0), "r1c0");
    EXPECT_EQ(g.BackColour(1, 1), colours::Green);
    EXPECT_TRUE(g.Locked(1, 1));
}

TEST(Grid, CellProperties) {
    Grid g(3, 3);
    g.SetActive(2, 3);
    g.SetActive(9, 1); // ignored
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.ActiveCol(), 3);
    // SetRowBackColour paints data columns 1 to Cols() only, so the heading cell in column 0 stays
    // White.
    g.SetRowBackColour(2, colours::Cyan);
    EXPECT_EQ(g.BackColour(2, 1), colours::Cyan);
    EXPECT_EQ(g.BackColour(2, 3), colours::Cyan);
    EXPECT_EQ(g.BackColour(2, 0), colours::White);
    g.SetForeColour(1, 1, colours::Red);
    EXPECT_EQ(g.ForeColour(1, 1), colours::Red);
    g.SetDropDownItems(1, 2, {"N", "M", "S"});
    EXPECT_EQ(g.DropDownItems(1, 2), (std::vector<std::string>{"N", "M", "S"}));
    // A SetText raises the revision, so comparing against a stored revision shows whether the grid
    // changed since.
    const auto rev = g.Revision();
    g.SetText(1, 1, "x");
    EXPECT_GT(g.Revision(), rev);
}

} // namespace
} // namespace kvn
