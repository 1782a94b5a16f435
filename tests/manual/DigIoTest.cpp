/*
 * Tests the digital I/O panel. PlaceIoNames turns a definitions text into cell names and a column
 * count, and ApplyIoReply turns a controller reply into lit cells. IoFixture tests drive Refresh,
 * ToggleIO, the key and double-click actions of each OutputMode, focus handling and captions
 * against a virtual controller, checking the commands recorded in sent and those drained by
 * Toggles. Columns 1 and 2 hold inputs 1 to 32 and columns 3 to 6 hold outputs 1 to 64, sixteen
 * rows each.
 */
#include "IoFixture.h"

#include "manual/IoDefs.h"
#include "sim/FaultPlan.h"

#include <QElapsedTimer>
#include <tuple>

namespace kvn::test {
namespace {

// Cells that are lit, as (column, row) pairs in column order.
std::vector<std::pair<int, int>> Lit(const Grid& g) {
    // Only the On colour counts, so lamps in InputOff or OutputOff are left out. Columns form the
    // outer loop, which gives the column order the cases compare against.
    std::vector<std::pair<int, int>> on;
    for (int c = 1; c <= g.Cols(); ++c)
        for (int r = 1; r <= g.Rows(); ++r)
            if (g.BackColour(r, c) == iocolours::On) on.emplace_back(c, r);
    return on;
}

using Cells = std::vector<std::pair<int, int>>;

// The column count follows the panel column of the last valid definition; with none it stays at 6.
TEST(DigIoNames, DefinitionFileRulesPlaceNamesAndSetTheColumnCount) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::tuple<int, int, std::string>> names; // column, row, name
        int cols;
    };
    // The header gives input base 501 and output base 601. M517 is 517 − 501 + 1 = input 17, which
    // falls in column 2, row 1. M612 is 612 − 601 + 1 = output 12, in column 3, row 12.
    const std::string h = ";IO DEFS 501,601\r\n";
    const Case cases[] = {
        {"input 17", h + "#define CLAMP M517\r\n", {{2, 1, "CLAMP"}}, 2},
        {"output 12", h + "#define VALVE M612\r\n", {{3, 12, "VALVE"}}, 3},
        {"the last definition decides",
         h + "#define OUT64 M664\r\n#define IN1 M501\r\n",
         {{1, 1, "IN1"}},
         1},
        {"any case, tabs, a comment, no M",
         ";io defs\t501 , 601\n#DEFINE\tlow m502 ; c\n#define n 633\n",
         {{1, 2, "low"}, {5, 1, "n"}},
         5},
        {"lines before the header do not count", "#define EARLY M501\r\n" + h, {}, 6},
        {"a header needs a character before IO DEFS",
         "IO DEFS 501,601\r\n#define X M501\r\n",
         {},
         6},
        {"other hundreds, M0 and indices off the panel are skipped",
         h + "#define A M701\r\n#define B M0\r\n#define C M500\r\n#define D M699\r\n#define E\r\n",
         {},
         6},
        {"equal bases: outputs count from M0",
         ";IO DEFS 501,501\r\n#define Q M540\r\n#define R M5\r\n",
         {{3, 8, "Q"}, {3, 6, "R"}},
         3},
    };
    for (const Case& c : cases) {
        Grid g = MakeDigIoGrid();
        // This stale name checks that each call clears earlier names before placing new ones.
        g.SetText(1, 1, "stale");
        PlaceIoNames(g, c.text);
        EXPECT_EQ(g.Cols(), c.cols) << c.what;
        int named = 0;
        for (int col = 1; col <= g.Cols(); ++col)
            for (int row = 1; row <= 16; ++row)
                named += !g.Text(row, col).empty();
        EXPECT_EQ(named, static_cast<int>(c.names.size())) << c.what;
        for (const auto& [col, row, name] : c.names)
            EXPECT_EQ(g.Text(row, col), name) << c.what;
        static const char* const headings[] = {"IN 1-16",   "IN 17-32",  "OUT 1-16",
                                               "OUT 17-32", "OUT 33-48", "OUT 49-64"};
        // Row 0 of the last column carries the heading of that column's block, so the column count
        // indexes this table.
        EXPECT_EQ(g.Text(0, g.Cols()), headings[g.Cols() - 1]) << c.what;
    }
}

// Columns dropped by one definitions text and regained by the next come back as locked lamps in
// their off colour, not as plain cells.
TEST(DigIoNames, ColumnsRegainedLaterAreLampsAgain) {
    Grid g = MakeDigIoGrid();
    PlaceIoNames(g, ";IO DEFS 501,601\r\n#define IN1 M501\r\n");
    ASSERT_EQ(g.Cols(), 1);
    PlaceIoNames(g, ";IO DEFS 501,601\r\n#define OUT64 M664\r\n");
    ASSERT_EQ(g.Cols(), 6);
    EXPECT_EQ(g.Text(16, 6), "OUT64");
    EXPECT_TRUE(g.Locked(3, 4));
    EXPECT_EQ(g.BackColour(3, 4), iocolours::OutputOff);
    EXPECT_EQ(g.BackColour(3, 2), iocolours::InputOff);
}

// Before the first refresh the cells are already lamps: locked, light text, the off colour.
TEST_F(IoFixture, ANewPanelShowsLampsBeforeTheFirstRefresh) {
    const Grid& g = io.DigIO();
    ASSERT_EQ(g.Cols(), 6);
    for (int c = 1; c <= 6; ++c)
        for (int r = 1; r <= 16; ++r) {
            EXPECT_TRUE(g.Locked(r, c)) << c << "," << r;
            EXPECT_EQ(g.ForeColour(r, c), colours::White) << c << "," << r;
            EXPECT_EQ(g.BackColour(r, c), c <= 2 ? iocolours::InputOff : iocolours::OutputOff)
                << c << "," << r;
        }
}

// Each word has 12 hex digits, but only its last eight are read. Bit n of word 1 lights input n +
// 1, word 2 lights outputs 1 to 32 and word 3 lights outputs 33 to 64. For example, 00020000 is
// bit 17, which is input 18, column 2, row 2.
TEST(DigIoBits, RepliesLightTheirCells) {
    struct Case {
        const char* what;
        int cols;
        std::string reply;
        bool applied;
        Cells lit;
    };
    const Case cases[] = {
        {"two words: input 1, outputs 1 and 2",
         4,
         "000000000001 000000000003",
         true,
         {{1, 1}, {3, 1}, {3, 2}}},
        {"bit 31 of each word, three words",
         6,
         "000080000000 000080000000 000080000000",
         true,
         {{2, 16}, {4, 16}, {6, 16}}},
        {"bit 17: input 18", 2, "000000020000 000000000000 000000000000", true, {{2, 2}}},
        {"only the last eight digits", 4, "FFFF00000000 000000000000", true, {}},
        {"lower-case hex", 4, "00000000000f 000000000000", true, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {"24 characters", 4, "000000000001 00000000003", false, {}},
        {"26 characters", 4, "000000000001 0000000000003", false, {}},
        {"an error text", 4, "\aERR003", false, {}},
    };
    for (const Case& c : cases) {
        Grid g = MakeDigIoGrid();
        // The expected word count follows the column count, as in the refresh test: four columns
        // take two words of 25 characters in all, while two or six columns take three.
        g.Resize(16, c.cols);
        EXPECT_EQ(ApplyIoReply(g, c.reply), c.applied) << c.what;
        EXPECT_EQ(Lit(g), c.lit) << c.what;
    }
}

TEST(DigIoBits, ShortOrEmptyWordsKeepTheDigitLastRead) {
    Grid g = MakeDigIoGrid();
    g.Resize(16, 4);
    // Word 1 is "1": its digit stays for every cell beyond it; word 2 is empty.
    ASSERT_TRUE(ApplyIoReply(g, "1  0000000000000000000003"));
    const Cells want = {{1, 1}, {1, 5}, {1, 9}, {1, 13}, {2, 1}, {2, 5}, {2, 9}, {2, 13}};
    Cells inputs;
    for (auto cell : Lit(g))
        if (cell.first <= 2) inputs.push_back(cell);
    EXPECT_EQ(inputs, want);
}

TEST(DigIoBits, ColoursAreWrittenOnlyWhereTheyChange) {
    Grid g = MakeDigIoGrid();
    g.Resize(16, 4);
    ASSERT_TRUE(ApplyIoReply(g, "000000000001 000000000003"));
    // Revision changes with each write to the grid, so an identical reply must leave it as it was.
    const auto revision = g.Revision();
    ASSERT_TRUE(ApplyIoReply(g, "000000000001 000000000003"));
    EXPECT_EQ(g.Revision(), revision);
    ASSERT_TRUE(ApplyIoReply(g, "000000000000 000000000003"));
    EXPECT_EQ(g.BackColour(1, 1), iocolours::InputOff);
}

TEST_F(IoFixture, RefreshReadsTwoOrThreeWordsByColumnCount) {
    for (int cols = 1; cols <= 6; ++cols) {
        io.DigIO().Resize(16, cols);
        sent.clear();
        io.Refresh();
        ASSERT_EQ(sent.size(), 1u);
        // Three or four columns read two words; any other count reads three.
        EXPECT_EQ(sent[0], cols == 3 || cols == 4 ? "RHL:$0770,2" : "RHL:$0770,3") << cols;
    }
    // The virtual controller reports M501 as input 1 and M601 and M602 as outputs 1 and 2, which
    // light columns 1 and 3.
    Engine().SetVar('M', 501, 1);
    Engine().SetVar('M', 601, 1);
    Engine().SetVar('M', 602, 1);
    io.DigIO().Resize(16, 4);
    io.Refresh();
    EXPECT_EQ(Lit(io.DigIO()), (Cells{{1, 1}, {3, 1}, {3, 2}}));
}

TEST_F(IoFixture, AnOfflineControllerLeavesTheColours) {
    Engine().SetVar('M', 601, 1);
    io.Refresh();
    ASSERT_EQ(Lit(io.DigIO()), (Cells{{3, 1}}));
    sim::FaultPlan drop;
    // With the link's virtual fault plan set to drop, the later refreshes get no usable reply, and
    // the cell lit before stays lit.
    drop.dropAfter = 1;
    link.SetVirtualFaults(drop);
    io.Refresh();
    io.Refresh();
    EXPECT_EQ(Lit(io.DigIO()), (Cells{{3, 1}}));
}

TEST_F(IoFixture, ToggleIOInvertsTheActiveCellsBitAndRefreshes) {
    io.DigIO().SetActive(12, 3);
    io.ToggleIO();
    // Row 12 of column 3 is output 12, so ToggleIO sends M612 inverted and then a refresh, which
    // relights the cell from the new value.
    EXPECT_EQ(sent, (std::vector<std::string>{"M612=M612^1", "RHL:$0770,3"}));
    EXPECT_EQ(Engine().Var('M', 612), 1);
    EXPECT_EQ(io.DigIO().BackColour(12, 3), iocolours::On);
    io.DigIO().SetActive(16, 2);
    io.ToggleIO();
    // Row 16 of column 2 is input 32, which is M532.
    EXPECT_EQ(Engine().Var('M', 532), 1) << "inputs invert the same way";
}

// Each row: the mode, what the operator does, the toggles that reach the controller and
// whether the pulse timer runs afterwards.
TEST_F(IoFixture, ActionsOnTheActiveCell) {
    enum Ev { EnterDn, EnterUp, SpaceDn, SpaceUp, OtherDn, DblClick, Tick };
    struct Case {
        const char* what;
        OutputMode mode;
        bool pulseBefore;
        std::vector<Ev> events;
        int toggles;
        bool pulseAfter;
    };
    const Case cases[] = {
        {"toggle: Space held and released",
         OutputMode::Toggle,
         false,
         {SpaceDn, SpaceDn, SpaceDn, SpaceUp},
         1,
         false},
        {"toggle: Enter", OutputMode::Toggle, false, {EnterDn, EnterUp}, 1, false},
        {"toggle: double click stops pulsing", OutputMode::Toggle, true, {DblClick}, 1, false},
        {"momentary: Space held and released",
         OutputMode::Momentary,
         false,
         {SpaceDn, SpaceDn, SpaceUp},
         2,
         false},
        {"momentary: Enter is not undone",
         OutputMode::Momentary,
         false,
         {EnterDn, EnterUp},
         1,
         false},
        {"momentary: double click stops pulsing",
         OutputMode::Momentary,
         true,
         {DblClick},
         2,
         false},
        {"pulse: press inverts, release starts",
         OutputMode::Pulse,
         false,
         {SpaceDn, SpaceDn, SpaceUp},
         1,
         true},
        {"pulse: next press inverts, release stops",
         OutputMode::Pulse,
         true,
         {SpaceDn, SpaceUp},
         1,
         false},
        {"pulse: double click starts without inverting",
         OutputMode::Pulse,
         false,
         {DblClick},
         0,
         true},
        {"pulse: double click stops", OutputMode::Pulse, true, {DblClick}, 0, false},
        {"another key held: Space does not invert",
         OutputMode::Toggle,
         false,
         {OtherDn, SpaceDn},
         0,
         false},
        {"pulse tick", OutputMode::Toggle, true, {Tick, Tick}, 2, true},
    };
    // Row 5 of column 3 is output 5, so every toggle in these cases reads M605=M605^1.
    io.DigIO().SetActive(5, 3);
    for (const Case& c : cases) {
        // In Pulse mode a double click starts or stops the pulsing and sends nothing.
        io.SetMode(OutputMode::Pulse);
        // A double click in Pulse mode flips pulsing without sending anything, which sets each
        // case's starting state.
        if (c.pulseBefore != io.PlseTmrActive()) io.DblClick();
        io.SetMode(c.mode);
        ASSERT_EQ(io.PlseTmrActive(), c.pulseBefore) << c.what;
        // Releasing the letter key undoes the other key held by an earlier case, and calling
        // Toggles drains what setup sent so it is not counted.
        io.KeyUp(Qt::Key_A);
        Toggles();
        for (Ev e : c.events) {
            switch (e) {
            case EnterDn:
                io.KeyDown(Qt::Key_Return);
                break;
            case EnterUp:
                io.KeyUp(Qt::Key_Return);
                break;
            case SpaceDn:
                io.KeyDown(Qt::Key_Space);
                break;
            case SpaceUp:
                io.KeyUp(Qt::Key_Space);
                break;
            case OtherDn:
                io.KeyDown(Qt::Key_A);
                break;
            case DblClick:
                io.DblClick();
                break;
            case Tick:
                io.PlseTmrTick();
                break;
            }
        }
        int toggles = 0;
        // Refresh commands and anything else sent are ignored; only inversions of M605 are
        // counted.
        for (const std::string& t : Toggles())
            if (t == "M605=M605^1") ++toggles;
        EXPECT_EQ(toggles, c.toggles) << c.what;
        EXPECT_EQ(io.PlseTmrActive(), c.pulseAfter) << c.what;
    }
}

TEST_F(IoFixture, MomentaryDoubleClickBlipsAQuarterSecond) {
    io.SetMode(OutputMode::Momentary);
    io.DigIO().SetActive(5, 3);
    io.DblClick();
    // A momentary blip inverts, waits 250 and inverts back, so M605 ends at 0.
    EXPECT_EQ(Toggles(), (std::vector<std::string>{"M605=M605^1", "wait 250", "M605=M605^1"}));
    EXPECT_EQ(Engine().Var('M', 605), 0);
}

TEST_F(IoFixture, PressAndHoldSpaceInPulseMode) {
    io.SetMode(OutputMode::Pulse);
    io.DigIO().SetActive(1, 3);
    io.KeyDown(Qt::Key_Space);
    io.KeyDown(Qt::Key_Space);
    EXPECT_EQ(Engine().Var('M', 601), 1) << "held: inverted once";
    io.KeyUp(Qt::Key_Space);
    ASSERT_TRUE(io.PlseTmrActive());
    Toggles();
    // The real timer pulses the output (every 500 ms; waited for generously).
    QElapsedTimer t;
    t.start();
    // Events are pumped until the real pulse timer sends its first toggle, giving up after 10
    // seconds.
    while (sent.empty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Toggles(), std::vector<std::string>{"M601=M601^1"});
    // Each tick inverts the output under the active cell at that moment.
    io.DigIO().SetActive(2, 3);
    io.PlseTmrTick();
    EXPECT_EQ(Toggles(), std::vector<std::string>{"M602=M602^1"})
        << "the pulse follows the active cell";
    // With pulsing on, the next press inverts once more and its release stops the timer.
    io.KeyDown(Qt::Key_Space);
    io.KeyUp(Qt::Key_Space);
    EXPECT_FALSE(io.PlseTmrActive());
    EXPECT_EQ(Toggles(), std::vector<std::string>{"M602=M602^1"});
}

TEST_F(IoFixture, FocusLoadsNamesAndRunsTheRefresh) {
    WriteDefinitions(";IO DEFS 501,601\r\n#define CLAMP_1_CLOSED M501\r\n#define CLAMP_1 M601\r\n");
    Engine().SetVar('M', 601, 1);
    io.DigIO().SetActive(1, 1);
    // Focus starts the refresh timer and rereads the names. The last definition, M601, falls in
    // column 3, so three columns remain.
    io.GridGotFocus(true);
    EXPECT_TRUE(io.TimerDigIOActive());
    EXPECT_EQ(io.DigIO().Cols(), 3);
    EXPECT_EQ(io.DigIO().Text(1, 3), "CLAMP_1");
    EXPECT_EQ(io.DigIO().BackColour(1, 3), iocolours::On);
    EXPECT_EQ(io.CellCaption(), "  Input    1");
    EXPECT_EQ(sent.at(0), "RHL:$0770,3") << "the refresh comes before the names";

    io.GridLostFocus();
    EXPECT_FALSE(io.TimerDigIOActive());

    // Names are read anew on every entry; not when the page does not show.
    WriteDefinitions(";IO DEFS 501,601\r\n#define VALVE M617\r\n");
    // With false the timer still starts, but the names are not reread, so CLAMP_1 stays.
    io.GridGotFocus(false);
    EXPECT_EQ(io.DigIO().Text(1, 3), "CLAMP_1");
    EXPECT_TRUE(io.TimerDigIOActive());
    io.GridGotFocus(true);
    // VALVE is M617, output 17, in column 4, row 1. Column 3's old name is cleared.
    EXPECT_EQ(io.DigIO().Cols(), 4);
    EXPECT_EQ(io.DigIO().Text(1, 3), "");
    EXPECT_EQ(io.DigIO().Text(1, 4), "VALVE");

    // With the file gone the names clear, but the column count and the lamps stay as they were.
    std::filesystem::remove(scratch.Path() / "IO_Definitions");
    io.DigIO().SetActive(1, 3);
    io.GridGotFocus(true);
    EXPECT_EQ(io.DigIO().Text(1, 4), "") << "no file: no names";
    EXPECT_EQ(io.DigIO().Cols(), 4);
    EXPECT_EQ(io.DigIO().BackColour(1, 3), iocolours::On) << "bits still show";
}

TEST_F(IoFixture, IONumNamesTheActiveCell) {
    struct Case {
        int row, col;
        std::string caption;
    };
    // Inputs number (column − 1) × 16 + row and outputs (column − 3) × 16 + row: (12, 3) is output
    // 12 and (16, 6) is 48 + 16 = 64. The three cells off the panel follow (16, 6) and show the
    // same caption.
    const Case cases[] = {
        {1, 1, "  Input    1"},  {16, 2, "  Input    32"}, {1, 3, "  Output  1"},
        {7, 1, "  Input    7"},  {12, 3, "  Output  12"},  {16, 6, "  Output  64"},
        {17, 1, "  Output  64"}, {0, 3, "  Output  64"},   {4, 7, "  Output  64"},
    };
    for (const Case& c : cases) {
        io.ActiveCellChanged(c.row, c.col);
        EXPECT_EQ(io.CellCaption(), c.caption) << c.row << "," << c.col;
    }
}

// The text goes out exactly as typed, spaces and empty text included. The reply is shown whole,
// control characters too.
TEST_F(IoFixture, CommandLineSendsTheTextAsTypedAndShowsTheWholeReply) {
    CommandLine cmd(link);
    struct Case {
        std::string text, reply;
    };
    const Case cases[] = {
        {"#1J/", "\x06"}, {"P1=7 P1", "7"}, {" p1 ", "7"}, {"", "\x06"}, {"bogus", "\aERR003"},
    };
    for (const Case& c : cases) {
        sent.clear();
        cmd.SetText(c.text);
        cmd.Enter();
        EXPECT_EQ(sent, std::vector<std::string>{c.text});
        EXPECT_EQ(cmd.Reply(), c.reply) << c.text;
        EXPECT_EQ(cmd.Text(), c.text) << "the text stays";
    }
}

// With Shift held, a click below y 4400 flips visibility: off at 4401, on again at 6000. At 4400,
// without Shift, or with Control, it stays as it was.
TEST(CommandLineVisibility, ShiftClickOnTheLowerPartOfManSub) {
    ControllerLink link;
    CommandLine cmd(link);
    struct Step {
        Qt::KeyboardModifiers mods;
        int y;
        bool visible;
    };
    const Step steps[] = {
        {Qt::NoModifier, 5000, true},     {Qt::ShiftModifier, 4400, true},
        {Qt::ShiftModifier, 4401, false}, {Qt::ControlModifier, 6000, false},
        {Qt::ShiftModifier, 6000, true},
    };
    for (const Step& s : steps) {
        cmd.MouseDownOnManSub(s.mods, s.y);
        EXPECT_EQ(cmd.Visible(), s.visible) << s.y;
    }
}

} // namespace
} // namespace kvn::test
