/*
 * Drives GridView, the Qt view over a Grid, through model queries, real key and mouse events, and
 * signal spies. The fixture builds a fresh 5x3 grid for each test, with a column heading in row 0,
 * a row heading in column 0, "a" at (1, 1), and the active cell there. Grid rows and columns count
 * from 1, with 0 meaning a heading, while model indexes count from 0. Edits made through the view
 * land directly in the grid. The tests call sync() so the view picks up changes made to the grid
 * itself.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "QtApp.h"
#include "ui/widgets/GridView.h"

using namespace kvn;

namespace {

struct GridViewTest : ::testing::Test {
    // test::App() makes sure a QApplication exists before any GridView widget is constructed.
    GridViewTest() : grid(5, 3) {
        test::App();
        grid.SetText(0, 1, "Path");
        grid.SetText(2, 0, "Second");
        grid.SetText(1, 1, "a");
        grid.SetActive(1, 1);
    }
    // Key clicks reach only a shown, focused view, and processEvents lets the show and the focus
    // change take effect first.
    void Show(GridView& v) {
        v.resize(400, 300);
        v.show();
        v.activateWindow();
        v.setFocus();
        QApplication::processEvents();
    }
    // Converts the grid's 1-based row and column to the model's 0-based index: grid cell (1, 1) is
    // model index (0, 0).
    QModelIndex Index(GridView& v, int row, int col) { return v.model()->index(row - 1, col - 1); }
    Grid grid;
};

TEST_F(GridViewTest, ShowsTextsHeadingsAndColoursOfTheGrid) {
    GridView v(grid);
    grid.SetRowBackColour(2, colours::Cyan);
    grid.SetColHidden(3, true);
    v.sync();
    EXPECT_EQ(Index(v, 1, 1).data().toString(), "a");
    EXPECT_EQ(v.model()->headerData(0, Qt::Horizontal).toString(), "Path");
    EXPECT_EQ(v.model()->headerData(1, Qt::Vertical).toString(), "Second");
    // colours::Cyan shows as RGB (0, 255, 255), and hidden grid column 3 is view column 2.
    EXPECT_EQ(Index(v, 2, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    EXPECT_TRUE(v.isColumnHidden(2));
    // Byte 241 stays byte 241 through the view.
    grid.SetText(3, 1, "a\xF1");
    v.sync();
    // The text is read as Latin-1, so each byte maps to the code point of the same value.
    EXPECT_EQ(Index(v, 3, 1).data().toString(), QString::fromLatin1("a\xF1"));
}

// A printable key on the view opens a QLineEdit that already holds that key. Return then commits
// "xy" and raises change once with the cell (1, 1).
TEST_F(GridViewTest, TypingIntoACellWritesTheGridAndRaisesChangeAndEnter) {
    GridView v(grid);
    Show(v);
    QSignalSpy change(&v, &GridView::change);
    QSignalSpy press(&v, &GridView::keyPress);
    QSignalSpy down(&v, &GridView::keyDown);
    QTest::keyClick(&v, Qt::Key_X);
    auto* editor = v.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Y);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid.Text(1, 1), "xy");
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change[0][0].toInt(), 1);
    EXPECT_EQ(change[0][1].toInt(), 1);
    // The first typed key and the Enter that closed the editor.
    ASSERT_GE(press.count(), 2);
    // keyPress carries the character code, so the Enter that closed the editor arrives as 13.
    EXPECT_EQ(press.last()[0].toInt(), 13);
    // One Enter only, raised once the text is in the grid.
    int enters = 0;
    for (const auto& args : down)
        enters += args[0].toInt() == Qt::Key_Return;
    EXPECT_EQ(enters, 1);
}

TEST_F(GridViewTest, LockedCellsRefuseEdits) {
    grid.SetLocked(1, 1, true);
    GridView v(grid);
    // A locked cell is neither editable through the flags nor writable through setData, and the
    // grid keeps "a".
    EXPECT_FALSE(v.model()->flags(Index(v, 1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(v.model()->setData(Index(v, 1, 1), "z", Qt::EditRole));
    EXPECT_EQ(grid.Text(1, 1), "a");
}

TEST_F(GridViewTest, MovingTheCursorLeavesTheOldCellBeforeTheGridFollows) {
    GridView v(grid);
    Show(v);
    int activeDuringLeave = -1;
    // leaveCell passes the old cell and then the new one, and it fires while the grid's active row
    // is still 1. The grid moves only after the handlers have run.
    QObject::connect(&v, &GridView::leaveCell, [&](int row, int col, int newRow, int newCol) {
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 1);
        EXPECT_EQ(newRow, 2);
        EXPECT_EQ(newCol, 1);
        activeDuringLeave = grid.ActiveRow();
    });
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(activeDuringLeave, 1);
    EXPECT_EQ(grid.ActiveRow(), 2);
    // The logic moving the active cell moves the cursor without a LeaveCell.
    QSignalSpy leave(&v, &GridView::leaveCell);
    // Moving the active cell from code puts the cursor on the model index (3, 1) without raising
    // leaveCell.
    v.setActiveCell(4, 2);
    EXPECT_EQ(v.currentIndex(), Index(v, 4, 2));
    EXPECT_EQ(leave.count(), 0);
}

TEST_F(GridViewTest, DropDownCellsEditWithTheirList) {
    // A cell with drop-down items edits through a QComboBox holding exactly those items.
    grid.SetDropDownItems(1, 3, {" ", "S", "FS"});
    GridView v(grid);
    Show(v);
    v.setActiveCell(1, 3);
    v.edit(Index(v, 1, 3));
    auto* box = v.findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    box->setCurrentIndex(2);
    // The test sets the index and emits activated itself, as a user's pick would. Index 2 writes
    // "FS" into the grid.
    emit box->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(grid.Text(1, 3), "FS");
}

TEST_F(GridViewTest, HeadingClicksKeysAndFocusAreForwarded) {
    QWidget window;
    auto* v = new GridView(grid, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 320);
    v->resize(400, 300);
    window.resize(420, 360);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QApplication::processEvents();
    QSignalSpy click(v, &GridView::click);
    QSignalSpy down(v, &GridView::keyDown);
    QSignalSpy got(v, &GridView::gotFocus);
    QSignalSpy lost(v, &GridView::lostFocus);

    // Vertical header section 1 is grid row 2, and click reports it as (2, 0), with column 0
    // standing for the heading.
    emit v->verticalHeader()->sectionClicked(1);
    ASSERT_GE(click.count(), 1);
    EXPECT_EQ(click.last()[0].toInt(), 2);
    EXPECT_EQ(click.last()[1].toInt(), 0);

    v->setFocus();
    QApplication::processEvents();
    // keyDown carries the key code and the modifiers, so Shift+Delete arrives as Key_Delete with
    // ShiftModifier set.
    QTest::keyClick(v, Qt::Key_Delete, Qt::ShiftModifier);
    // The Shift key itself comes first.
    ASSERT_GE(down.count(), 1);
    EXPECT_EQ(down.last()[0].toInt(), int(Qt::Key_Delete));
    EXPECT_TRUE(down.last()[1].value<Qt::KeyboardModifiers>() & Qt::ShiftModifier);
    // The focus starts in the other line edit, so gotFocus and lostFocus each count one round trip
    // through the view.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(lost.count(), 1);
}

} // namespace
