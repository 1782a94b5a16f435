/*
 * Tests CSV parsing and formatting, and the grid file load and save built on them. ParseCsv turns
 * text into rows of cells, and quoted cells may hold commas, doubled quotes and line ends.
 * FormatCsv quotes a cell only when it holds a comma, quote, CR or LF, so parsing its output gives
 * back the same rows. LoadGridFile and SaveGridFile work on data cells, rows and columns from 1.
 * Load leaves the row 0 headings alone, and save leaves row 0 and column 0 out of the file.
 */
#include "platform/GridFile.h"

#include <gtest/gtest.h>

#include "platform/TempDir.h"

namespace kvn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct CsvCase {
    const char* name;
    std::string text;
    Rows rows;
};

class ParseCsvTable : public ::testing::TestWithParam<CsvCase> {};

TEST_P(ParseCsvTable, Parses) {
    EXPECT_EQ(ParseCsv(GetParam().text), GetParam().rows);
}

// The last argument names each instance after its case, so a failure reports a name such as
// Csv/ParseCsvTable.Parses/quotedComma.
INSTANTIATE_TEST_SUITE_P(
    Csv, ParseCsvTable,
    ::testing::Values(CsvCase{"plain", "a,b\nc\n", {{"a", "b"}, {"c"}}},
                      CsvCase{"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
                      CsvCase{"noFinalLineEnd", "a\nb", {{"a"}, {"b"}}},
                      CsvCase{"emptyLineKeepsItsRow", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
                      CsvCase{"emptyCells", ",,x,\n", {{"", "", "x", ""}}},
                      CsvCase{"quotedComma", "\"a,b\",c\n", {{"a,b", "c"}}},
                      CsvCase{"doubledQuote", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}},
                      CsvCase{"quotedLineEnds", "\"1\n2\r\n3\",x\n", {{"1\n2\r\n3", "x"}}},
                      CsvCase{"quoteInsideUnquoted", "ab\"c,d\n", {{"ab\"c", "d"}}},
                      CsvCase{"unterminatedQuote", "\"abc", {{"abc"}}},
                      CsvCase{"loneCrIsData", "a\rb\n", {{"a\rb"}}},
                      CsvCase{"singleByteText",
                              "\xF1"
                              "and\xFA\n",
                              {{"\xF1"
                                "and\xFA"}}},
                      CsvCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatCsv, QuotesOnlyWhatNeedsIt) {
    // The empty row {} becomes an empty line, and "b c" stays unquoted because a space needs no
    // quoting.
    EXPECT_EQ(FormatCsv({{"a", "b c"}, {}, {"x,y", "q\"", "l\nf", "c\rr"}}),
              "a,b c\n\n\"x,y\",\"q\"\"\",\"l\nf\",\"c\rr\"\n");
}

TEST(FormatCsv, RoundTrips) {
    const Rows rows{{"1", "", "\"quoted\""}, {" lead", "trail ", "\xF1"}, {"a,b\r\nc"}};
    EXPECT_EQ(ParseCsv(FormatCsv(rows)), rows);
}

TEST(GridFile, LoadFillsDataCellsAndIgnoresSurplus) {
    test::TempDir dir;
    // The file's lines map to grid rows 1, 2, 3 in order, and each loaded row is cleared before it
    // is filled. With three rows, the fourth line "x,y" and the line "surplus" are dropped.
    const std::string path = dir.Write("ToolOffsets", "1,2,3,4\r\nA\n\nx,y\nsurplus\n");
    Grid g(3, 3);
    g.SetText(0, 1, "Heading");
    g.SetText(2, 2, "old");
    g.SetText(3, 3, "old");
    ASSERT_TRUE(LoadGridFile(g, path));
    EXPECT_EQ(g.Text(1, 1), "1");
    EXPECT_EQ(g.Text(1, 3), "3");
    EXPECT_EQ(g.Text(2, 1), "A");
    EXPECT_EQ(g.Text(2, 2), ""); // the short line clears the rest of its row
    EXPECT_EQ(g.Text(3, 3), ""); // the empty line is row 3; "x,y" is already surplus
    EXPECT_EQ(g.Text(3, 1), "");
    EXPECT_EQ(g.Text(0, 1), "Heading");
}

TEST(GridFile, MissingFileLeavesTheGrid) {
    test::TempDir dir;
    Grid g(2, 2);
    g.SetText(1, 1, "keep");
    EXPECT_FALSE(LoadGridFile(g, dir.File("none")));
    EXPECT_FALSE(LoadGridFile(g, dir.Dir()));
    EXPECT_EQ(g.Text(1, 1), "keep");
}

TEST(GridFile, SaveWritesDataOnlyWithoutTrailingEmpties) {
    test::TempDir dir;
    Grid g(4, 3);
    g.SetText(0, 1, "Heading");
    g.SetText(1, 0, "1");
    g.SetText(1, 1, "a,b");
    g.SetText(2, 2, "x");
    ASSERT_TRUE(SaveGridFile(g, dir.File("grid")));
    // Row 1 writes only column 1, quoted because of its comma. Row 2 starts with an empty column
    // 1. The column 0 value "1", trailing empty cells and the empty rows 3 and 4 are not written.
    EXPECT_EQ(dir.Read("grid"), "\"a,b\"\n,x\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"grid"}); // no temporary left behind

    Grid back(4, 3);
    // For the round trip to match, the load must clear this cell even though the file has no line
    // for row 4.
    back.SetText(4, 3, "stale");
    ASSERT_TRUE(LoadGridFile(back, dir.File("grid")));
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(back.Text(r, c), g.Text(r, c)) << r << "," << c;
}

TEST(GridFile, SaveIntoAMissingDirectoryFails) {
    test::TempDir dir;
    // Save returns false when a directory on the path does not exist.
    EXPECT_FALSE(SaveGridFile(Grid(1, 1), dir.File("no/such/grid")));
}

} // namespace
} // namespace kvn
