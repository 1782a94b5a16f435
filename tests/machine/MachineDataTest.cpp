/*
 * Covers the machine data code. The tool table is read from a grid in which the kind text decides
 * each tool's kind. Field numbers and codes map to offset rows and origins, and the limits grid
 * fills per-axis arrays. The fixture tests point the app directory at a scratch folder, so leaving
 * a data box and stamping a change write their ini values there. A last test loads the whole setup
 * from the demo home.
 */
#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <filesystem>
#include <string>

#include "config/Config.h"
#include "machine/Fields.h"
#include "machine/LimitsGrid.h"
#include "machine/MachineData.h"
#include "machine/MachineSetup.h"
#include "machine/ToolGrid.h"

namespace kvn {
namespace {

// For the horizontal kinds the two lengths pick the code: HOR DRILL gives 4 only when lenPlusX
// exceeds lenPlusY (60 against 10), and gives 3 otherwise, including when they are equal. Unknown
// or empty text gives -1.
TEST(ToolTable, KindsFromTheKindText) {
    struct Case {
        const char* text;
        double lenPlusX, lenPlusY;
        int kind;
    } cases[] = {
        {"VERTICAL", 0, 0, 1},
        {"v", 0, 0, 1},
        {"Through", 0, 0, 2},
        {"HOR DRILL", 10, 60, 3},
        {"HOR DRILL", 60, 10, 4},
        {"HOR DRILL", 10, 10, 3},
        {"GROOVE", 0, 0, 5},
        {"ROUTER", 0, 0, 6},
        {"HOR ROUTER", 10, 60, 7},
        {"HOR ROUTER", 60, 10, 8},
        {"N", 0, 0, 0},
        {"x", 0, 0, -1},
        {"", 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolKindOf(c.text, c.lenPlusX, c.lenPlusY), c.kind) << c.text;
}

// Column 7 feeds lenPlusX and column 9 feeds lenPlusY, so 60 against 10 gives kind 4. Index 0 is
// an entry of kind 0, and row 4 is never read because row 3 ends the table.
TEST(ToolTable, EndsAtTheFirstRowWithoutAKindLetter) {
    Grid grid = MakeToolGrid();
    grid.SetText(1, 1, "VERTICAL");
    grid.SetText(1, 2, "32");
    grid.SetText(1, 5, "5");
    grid.SetText(2, 1, "HOR DRILL");
    grid.SetText(2, 7, "60");
    grid.SetText(2, 9, "10");
    grid.SetText(3, 2, "99"); // no kind: the end, but still an entry
    grid.SetText(4, 1, "VERTICAL");
    const ToolTable t = ToolTableFromGrid(grid);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].ToolKind, 0);
    EXPECT_EQ(t[1].ToolKind, 1);
    EXPECT_EQ(t[1].XOffset, 32);
    EXPECT_EQ(t[1].Diameter, 5);
    EXPECT_EQ(t[2].ToolKind, 4);
    EXPECT_EQ(t[3].ToolKind, 0);
    EXPECT_EQ(t[3].XOffset, 99);
}

// With no file the grid stays blank, so row 1 has no kind and is the last entry, leaving two
// entries.
TEST(ToolTable, MissingGridFileGivesAnEmptyTable) {
    Grid grid = MakeToolGrid();
    const ToolTable t = LoadToolTable(grid, "/nonexistent/ToolOffsets");
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].ToolKind, 0);
}

// Row 1 has only the heading row above it, so FromAbove refuses. 64 plus 32 gives 96 in row 2, and
// 96 minus 32 gives 64 again in row 3. FromBelow copies text as it stands.
TEST(ToolTable, CopyCommands) {
    Grid grid = MakeToolGrid();
    grid.SetText(1, 2, "64");
    grid.SetActive(1, 2);
    EXPECT_FALSE(ApplyToolCopy(grid, ToolCopy::FromAbove));
    grid.SetActive(2, 2);
    EXPECT_TRUE(ApplyToolCopy(grid, ToolCopy::FromAbovePlus32));
    EXPECT_EQ(grid.Text(2, 2), "96");
    grid.SetActive(3, 2);
    EXPECT_TRUE(ApplyToolCopy(grid, ToolCopy::FromAboveMinus32));
    EXPECT_EQ(grid.Text(3, 2), "64");
    grid.SetText(5, 2, "text");
    grid.SetActive(4, 2);
    EXPECT_TRUE(ApplyToolCopy(grid, ToolCopy::FromBelow));
    EXPECT_EQ(grid.Text(4, 2), "text");
    grid.SetActive(grid.Rows() - 1, 2); // the last two rows have nothing below to copy
    EXPECT_FALSE(ApplyToolCopy(grid, ToolCopy::FromBelowPlus32));
}

// The kind text is matched in any case. Column 6's heading and the panel flags follow the kind.
TEST(ToolTable, HeadingsFollowTheKind) {
    Grid grid = MakeToolGrid();
    ToolPanels panels;
    ApplyToolHeadings(grid, "hor drill", panels);
    EXPECT_EQ(grid.Text(0, 6), "Len -X");
    EXPECT_TRUE(panels.drilling);
    EXPECT_FALSE(panels.routing);
    ApplyToolHeadings(grid, "HOR ROUTER", panels);
    EXPECT_TRUE(panels.routing);
    ApplyToolHeadings(grid, "GROOVE", panels);
    EXPECT_EQ(grid.Text(0, 6), "Groove X");
    EXPECT_FALSE(panels.routing || panels.drilling);
}

// ParseField accepts the numbers 1 to 12 and letter codes, and yields nothing for 13, an unknown
// code or empty text.
TEST(Fields, NumbersCodesRowsAndMirroring) {
    EXPECT_EQ(FieldInfoOf(3).offsetRow, 2);
    EXPECT_FALSE(FieldMirrored(3));
    EXPECT_EQ(FieldInfoOf(4).offsetRow, 3);
    EXPECT_TRUE(FieldMirrored(4));
    EXPECT_EQ(FieldInfoOf(12).offsetRow, 9);
    EXPECT_EQ(FieldPosition(9), 3);
    EXPECT_EQ(ParseField("fs"), 9);
    EXPECT_EQ(ParseField("12"), 12);
    EXPECT_EQ(ParseField("R"), 6);
    EXPECT_FALSE(ParseField("13"));
    EXPECT_FALSE(ParseField("Q"));
    EXPECT_FALSE(ParseField(""));
}

// Column 2 holds Y and column 1 holds X. Text that is not a number reads as 0. Here field 9's
// origin Y is 1600 from row 6 plus 20 from row 1.
TEST(Fields, OffsetsAndOriginY) {
    Grid grid = MakeFieldOffsetsGrid();
    grid.SetText(1, 2, "20");
    grid.SetText(6, 2, "1600");
    grid.SetText(6, 1, "abc");
    const FieldOffsets off = FieldOffsetsFromGrid(grid);
    EXPECT_EQ(off.Y(1), 20);
    EXPECT_EQ(off.X(6), 0);
    EXPECT_EQ(FieldOriginY(off, 9), 1620);
    EXPECT_EQ(FieldOriginY(off, 1), 20);
}

// Column 4 fills index 0 and column 5 fills index 1 of each row's array. Cells left empty read as
// 0.
TEST(Limits, ReadRowByRowAndEmptyIsZero) {
    Grid grid = MakeLimitsGrid();
    EXPECT_EQ(grid.Text(3, 1), "XGrvVel");
    grid.SetText(3, 4, "8000");
    grid.SetText(5, 5, "3200");
    const LimitsRec rec = LimitsFromGrid(grid);
    EXPECT_EQ(rec.GrvVel[0], 8000);
    EXPECT_EQ(rec.GrvVel[1], 0);
    EXPECT_EQ(rec.PosLim[1], 3200);
}

class MachineDataFiles : public ::testing::Test {
  protected:
    // Every test in this fixture writes its ini values under the scratch directory.
    void SetUp() override { SetAppDir(scratch_.Dir()); }
    test::ScratchDir scratch_{"kvn_machine"};
};

TEST_F(MachineDataFiles, LeavingABoxNormalisesWritesAndCommands) {
    // The box text is evaluated as a sum: 100+25 comes back as " 125", with a leading space. Head
    // size sends no command, while the velocity drops its sign and sends P31.
    BoxLeft size = LeaveMachineDataBox("HorizontalHeadSize", "100+25");
    EXPECT_EQ(size.text, " 125");
    EXPECT_EQ(size.command, "");
    EXPECT_EQ(ReadIni("MachineData", "HorizontalHeadSize"), "125"); // the store trims values
    BoxLeft velocity = LeaveMachineDataBox("HorizontalDrillVelocity", "-40");
    EXPECT_EQ(velocity.text, "40");
    EXPECT_EQ(velocity.command, "P31=40");
    BoxLeft clearance = LeaveMachineDataBox("ToolClearance", "25 mm");
    EXPECT_EQ(clearance.text, "25 mm");
    EXPECT_TRUE(FindMachineDataKey("HorizontalRouterVelocity")->stamps);
    EXPECT_FALSE(FindMachineDataKey("ToolClearance")->stamps);
    EXPECT_EQ(ReadMachineData().drillVelocity, "40");
}

// StampChange writes nothing and returns false until Arm. Once armed, it writes a 10-character
// date and an 8-character time and beeps once.
TEST_F(MachineDataFiles, StampsOnlyOnceArmed) {
    ChangeStamper stamper;
    int beeps = 0;
    stamper.SetBeep([&beeps] { ++beeps; });
    EXPECT_FALSE(stamper.StampChange());
    EXPECT_EQ(ReadIni("System", "DateChange"), "");
    stamper.Arm();
    EXPECT_TRUE(stamper.StampChange());
    EXPECT_EQ(ReadIni("System", "DateChange").size(), 10u);
    EXPECT_EQ(ReadIni("System", "TimeChange").size(), 8u);
    EXPECT_EQ(beeps, 1);
}

TEST(MachineSetup, DemoHomeLoads) {
    // KVN_DEMO_HOME is the demo data directory given to the build, with a slash added for
    // SetAppDir.
    SetAppDir(std::string(KVN_DEMO_HOME) + "/");
    const MachineSetup m = LoadMachineSetup();
    EXPECT_GT(m.tools.size(), 30u);
    EXPECT_EQ(m.tools[1].ToolKind, 1);
    EXPECT_EQ(m.limits.GrvVel[0], 8000);
    EXPECT_EQ(m.offsets.X(1), 10);
    EXPECT_EQ(m.horizontal.drillVelocity, "40");
    EXPECT_TRUE(m.compensation);
}

} // namespace
} // namespace kvn
