#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <filesystem>
#include <fstream>

#include "platform/GridFile.h"
#include "runlist/RunList.h"
#include "runlist/RunListFiles.h"

namespace fs = std::filesystem;
using namespace kvn;

namespace {

// Wraps ScratchDir under the fixed prefix "kvn_runlist". scratch_ is declared before path_, so the
// directory exists before its path is copied.
class TempDir {
  public:
    TempDir() : path_(scratch_.Path()) {}
    // Ends with a separator, so a program or list name can be appended directly, as the expected
    // source paths show.
    std::string str() const { return path_.string() + "/"; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

  private:
    kvn::test::ScratchDir scratch_{"kvn_runlist"};
    fs::path path_;
};

void SetRow(Grid& g, int row, const std::string& path, const std::string& prog,
            const std::string& field) {
    g.SetText(row, ColPath, path);
    g.SetText(row, ColProgram, prog);
    g.SetText(row, ColField, field);
}

} // namespace

TEST(RunListModel, FieldCodesGiveTheirNumbers) {
    // N, M, S, A, T and R give 1 to 6, and their F forms give 7 to 12. Surrounding spaces are
    // trimmed. Lower case, partial, lone F or unknown codes give 0.
    const std::pair<const char*, int> cases[] = {
        {"N", 1},  {"M", 2},  {"S", 3},   {"A", 4},   {"T", 5},   {"R", 6},   {"FN", 7},
        {"FM", 8}, {"FS", 9}, {"FA", 10}, {"FT", 11}, {"FR", 12}, {" S ", 3}, {"", 0},
        {" ", 0},  {"B", 0},  {"F", 0},   {"s", 0},   {"NB", 0},  {"FB", 0},  {"XYZ", 0}};
    for (const auto& [code, n] : cases)
        EXPECT_EQ(FieldNumberOf(code), n) << '"' << code << '"';
}

TEST(RunListModel, GridLayoutAndDropDown) {
    Grid g = MakeRunListGrid();
    EXPECT_EQ(g.Rows(), 50);
    EXPECT_EQ(g.Cols(), 7);
    EXPECT_EQ(g.Text(0, 6), "Width  (Y)");
    // The field column's drop-down starts with a blank choice, then S, and ends with FM, 13 items
    // in all.
    const auto& items = g.DropDownItems(7, ColField);
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items.front(), " ");
    EXPECT_EQ(items[1], "S");
    EXPECT_EQ(items.back(), "FM");
}

TEST(RunListModel, GetEntryValidity) {
    Grid g = MakeRunListGrid();
    SetRow(g, 1, "/p", "A.NC", "S");
    SetRow(g, 2, "", "A.NC", "S");       // empty path
    SetRow(g, 3, "/p/", "  ", "S");      // blank program
    SetRow(g, 4, "/p", "A.NC", " ");     // blank field
    SetRow(g, 5, "/p", "A.NC", "Q");     // not a field code
    SetRow(g, 6, "\\p\\", "B.NC", "FR"); // stored with the other separator
    // A valid entry joins path and program with a separator added where needed: "/p" and "A.NC"
    // give "/p/A.NC", and field "S" gives 3.
    auto e = GetEntry(g, 1);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.source, "/p/A.NC");
    EXPECT_EQ(e.field, 3);
    // Rows 0 and 51 lie outside the 50 data rows and are invalid, like the malformed rows.
    for (int r : {2, 3, 4, 5, 0, 51})
        EXPECT_FALSE(GetEntry(g, r).valid) << r;
    // Backslashes in the path become "/", so "\p\" and "B.NC" give "/p/B.NC", and FR gives 12.
    e = GetEntry(g, 6);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.source, "/p/B.NC");
    EXPECT_EQ(e.field, 12);
}

TEST(RunListModel, RowMarkMovesTheLockAndRunOnceEmptiesTheFinishedRow) {
    Grid g = MakeRunListGrid();
    for (int r = 1; r <= 3; ++r)
        SetRow(g, r, "/p", "P" + std::to_string(r), "S");
    // Marking a row locks it, colours it Cyan and makes its program cell the active cell.
    RowMark(g, 1, true);
    EXPECT_TRUE(RowLocked(g, 1));
    EXPECT_EQ(g.BackColour(1, 4), colours::Cyan);
    EXPECT_EQ(g.ActiveRow(), 1);
    EXPECT_EQ(g.ActiveCol(), ColProgram);

    // With run once true, marking the next row empties the row marked before, then unlocks and
    // uncolours it before locking row 2.
    RowMark(g, 2, true);
    EXPECT_EQ(g.Text(1, ColProgram), "") << "run once empties the row run before";
    EXPECT_FALSE(RowLocked(g, 1));
    EXPECT_EQ(g.BackColour(1, 4), colours::White);
    EXPECT_TRUE(RowLocked(g, 2));

    RowMark(g, 3, false);
    EXPECT_EQ(g.Text(2, ColProgram), "P2") << "without run once the row stays";
    // Row 0 unmarks: row 3 is unlocked and uncoloured but keeps its text, even with run once true.
    RowMark(g, 0, true);
    EXPECT_EQ(g.Text(3, ColProgram), "P3") << "unmarking never empties";
    EXPECT_FALSE(RowLocked(g, 3));
    EXPECT_EQ(g.BackColour(3, 1), colours::White);
}

TEST(RunListModel, ScanFindsExistingFilesAndReportsMissingOnes) {
    TempDir dir;
    dir.Write("B.NC", "G70 X1 Y1 Z1\n(b)\n");
    Grid g = MakeRunListGrid();
    SetRow(g, 1, dir.str(), "MISSING.NC", "S");
    SetRow(g, 2, dir.str(), "B.NC", "S");
    // found is true when any entry's file exists. With the flag true the notice lists each missing
    // file as "# row   path", and with it false the notice is empty.
    auto s = ScanRunList(g, true);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.notice, "At least one file not found\n\n# 1   " + dir.str() + "MISSING.NC");
    EXPECT_TRUE(ScanRunList(g, false).notice.empty());

    // With row 2 cleared no file is found, and the notice must start with the banner that
    // NothingToRunText puts in front.
    g.ClearRow(2);
    s = ScanRunList(g, true);
    EXPECT_FALSE(s.found);
    EXPECT_EQ(NothingToRunText(s.notice).rfind("   Nothing to run...   \n\n", 0), 0u);
}

TEST(RunListModel, AProgramNameIsANameNeverAPath) {
    TempDir dir;
    // The file names hold a backslash and a quote and are written to disk, so rows 1 and 4 name
    // files that exist.
    dir.Write("BACK\\SL", "G70 X1 Y1 Z1\n(b)\n");
    dir.Write("QU\"OTE", "G70 X1 Y1 Z1\n(q)\n");
    Grid g = MakeRunListGrid();
    SetRow(g, 1, dir.str(), "BACK\\SL", "S");
    SetRow(g, 2, dir.str(), "sub/X", "S");
    SetRow(g, 3, dir.str(), "..", "S");
    SetRow(g, 4, dir.str(), "QU\"OTE", "S");
    // "sub/X" and ".." are both refused as program names.
    for (int r : {2, 3})
        EXPECT_FALSE(GetEntry(g, r).valid) << r;
    EXPECT_EQ(EntryProblem(g, 2),
              "the program name holds a \"/\", which would be read as a directory");
    // A backslash and a quote are ordinary characters of a name: the entry names the file.
    for (int r : {1, 4}) {
        const RunEntry e = GetEntry(g, r);
        EXPECT_TRUE(e.valid) << r;
        EXPECT_EQ(e.source, dir.str() + g.Text(r, ColProgram));
        EXPECT_EQ(EntryProblem(g, r), "");
    }

    // Rows 1 and 4 exist, so found is true. The notice still lists row 2 under "Not a program
    // name" with its joined path and reason.
    const ListScan s = ScanRunList(g, true);
    EXPECT_TRUE(s.found);
    EXPECT_NE(s.notice.find("Not a program name\n\n# 2   " + dir.str() +
                            "sub/X: the program name holds a \"/\""),
              std::string::npos)
        << s.notice;
}

TEST(RunListFiles, SaveLoadListAndDelete) {
    TempDir dir;
    Grid g = MakeRunListGrid();
    // A comma and quotes in the program name must be quoted by the list file for the load to give
    // them back.
    SetRow(g, 1, "/p", "A, \"quoted\".NC", "FS");
    g.SetText(1, ColDescription, "desc");
    // Row 50 is the last data row, so the save must keep later rows that hold text.
    g.SetText(50, ColThick, "18");
    // SaveRunList returns an error text on failure and nothing on success, and saving under an
    // existing name overwrites it.
    EXPECT_FALSE(SaveRunList(g, dir.str(), "first").has_value());
    EXPECT_FALSE(SaveRunList(g, dir.str(), "second").has_value());
    g.SetText(1, ColDescription, "changed");
    EXPECT_FALSE(SaveRunList(g, dir.str(), "first").has_value()) << "replaces without asking";

    Grid back = MakeRunListGrid();
    back.SetText(7, 1, "stale");
    // The load must clear the stale cell in row 7 for every cell to match.
    ASSERT_FALSE(LoadRunList(back, dir.str(), "first").has_value());
    for (int r = 1; r <= 50; ++r)
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(back.Text(r, c), g.Text(r, c)) << r << "," << c;

    EXPECT_EQ(ListRunLists(dir.str()), (std::vector<std::string>{"first", "second"}));
    // "../x" is neither deleted nor counted, so only the two saved lists count.
    EXPECT_EQ(DeleteRunLists(dir.str(), {"first", "second", "../x"}), 2);
    EXPECT_TRUE(ListRunLists(dir.str()).empty());
    // Loading a deleted list returns an error text.
    EXPECT_TRUE(LoadRunList(back, dir.str(), "first").has_value());
}

TEST(RunListFiles, NamesCannotBeBlankOrLeaveTheDirectory) {
    TempDir dir;
    Grid g = MakeRunListGrid();
    for (const char* bad : {"", "   ", "..", ".", "../escape", "sub/x", "a\\b"}) {
        EXPECT_TRUE(SaveRunList(g, dir.str(), bad).has_value()) << bad;
    }
    // str() ends with a separator, so two parent_path calls reach the scratch directory's parent,
    // where "../escape" would land.
    EXPECT_FALSE(fs::exists(fs::path(dir.str()).parent_path().parent_path() / "escape"));
    // A line feed or carriage return would split the name in the list of names.
    const struct {
        std::string name, message;
    } refused[] = {{"two\nlines", "control characters"},
                   {"cr\r", "control characters"},
                   {std::string("tab\tname"), "control characters"},
                   {"0LastList", "own last list"},
                   {"0lastlist", "own last list"}};
    for (const auto& r : refused) {
        const auto err = SaveRunList(g, dir.str(), r.name);
        ASSERT_TRUE(err.has_value()) << r.name;
        EXPECT_NE(err->find(r.message), std::string::npos) << *err;
    }
    EXPECT_TRUE(ListRunLists(dir.str()).empty());
    // A directory that does not exist lists nothing.
    EXPECT_TRUE(ListRunLists(dir.str() + "nope").empty());
}
