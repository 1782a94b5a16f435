// The station window driven with real keys and mouse clicks against the virtual controller.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "QtApp.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "platform/AtomicFile.h"
#include "sim/VirtualController.h"
#include "station/Station.h"
#include "support/DemoWindow.h"
#include "ui/setup/ParametersPage.h"
#include "ui/setup/SystemPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"
#include "util/Numbers.h"

using namespace kvn;

namespace {

// Builds on DemoWindowTest, whose station_, window_, link_ and prompts_ the tests use. SetUp gives
// the run list the focus, so every test starts with the keyboard there.
class MainWindowTest : public test::DemoWindowTest {
  protected:
    MainWindowTest() : DemoWindowTest(true) {}
    void SetUp() override {
        DemoWindowTest::SetUp();
        runList()->setFocus();
        QApplication::processEvents();
    }

    GridView* runList() { return Child<GridView>("RunList"); }
    GridView* toolPars() { return Child<GridView>("ToolPars"); }
    // Centre of grid cell (row, col) in viewport coordinates, which is where mouse clicks on the
    // view must land.
    QPoint CellCentre(GridView* v, int row, int col) {
        return v->visualRect(v->model()->index(row - 1, col - 1)).center();
    }
};

// F2 starts the run from the active cell, and the test waits up to 8 s for RunRow. The running row
// turns cyan and locks; model column 1 is grid column 2. F3 stops the run, halts the streaming
// timer, disables Stop and paints the row white again.
TEST_F(MainWindowTest, F2RunsTheDemoListWithACyanRowAndF3StopsIt) {
    ASSERT_TRUE(station_->Run().StartEnabled());
    runList()->setActiveCell(1, 2);
    Key(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return station_->List().RunRow() > 0; }, 8000));
    const int row = station_->List().RunRow();
    QApplication::processEvents();
    const QModelIndex cell = runList()->model()->index(row - 1, 1);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    EXPECT_FALSE(runList()->model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_TRUE(Child<QPushButton>("BTNStop")->isEnabled());

    Key(Qt::Key_F3);
    EXPECT_EQ(station_->List().RunRow(), 0);
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_FALSE(Child<QPushButton>("BTNStop")->isEnabled());
    EXPECT_EQ(runList()->model()->index(row - 1, 1).data(Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::white));
}

// F11 and F12 step one tab and stop at the ends: from tab 0, four F12 presses give 1, 2, 3, 3.
// Leaving tab 3 for tab 2 resumes the message poll.
TEST_F(MainWindowTest, F11AndF12MoveBetweenTabsWithinTheEnds) {
    QTabWidget* tabs = window_->mainTab();
    Key(Qt::Key_F11);
    EXPECT_EQ(tabs->currentIndex(), 0);
    for (int expected : {1, 2, 3, 3}) {
        Key(Qt::Key_F12);
        EXPECT_EQ(tabs->currentIndex(), expected);
    }
    EXPECT_FALSE(station_->Poll().MessagePollActive()); // the System tab pauses the poll
    Key(Qt::Key_F11);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(station_->Poll().MessagePollActive());
}

// Insert pushes an empty row in at the active row, so the first entry moves down to row 2 and the
// second to row 3.
TEST_F(MainWindowTest, DeleteAndInsertEditTheRunList) {
    Grid& grid = station_->List().Cells();
    const std::string first = grid.Text(1, 2), second = grid.Text(2, 2);

    runList()->setActiveCell(1, 2);
    Key(Qt::Key_Insert);
    EXPECT_EQ(grid.Text(1, 2), "");
    EXPECT_EQ(grid.Text(2, 2), first);

    // A loaded entry (its width filled in) is only blanked; an empty row goes.
    prompts_.Push(PromptAnswer::Yes);
    // Row 2 now holds the first entry. Delete blanks its cell but keeps the row, so the second
    // entry stays in row 3.
    runList()->setActiveCell(2, 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid.Text(2, 2), "");
    EXPECT_EQ(grid.Text(3, 2), second);
    // Row 1 is the inserted empty row, so this Delete removes it and the second entry moves up to
    // row 2. Each Delete asks once, and each takes one queued Yes.
    prompts_.Push(PromptAnswer::Yes);
    runList()->setActiveCell(1, 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid.Text(2, 2), second);
    ASSERT_EQ(prompts_.Asked().size(), 2u);
    EXPECT_EQ(prompts_.Asked()[0].text, "Delete this entry? ");
    EXPECT_EQ(prompts_.Asked()[0].title, "Query");
}

TEST_F(MainWindowTest, ToolGridPopUpCopiesFromAbovePlus32) {
    window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
    QApplication::processEvents();
    toolPars()->setFocus();
    toolPars()->setActiveCell(2, 2);
    QApplication::processEvents();
    // LeadNum reads the leading number of the cell above, which the menu command must add 32 to.
    const double above = LeadNum(toolPars()->grid().Text(1, 2));
    // The menu is modal: pick its third command once it is up.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(toolPars()->viewport(), Qt::RightButton, {}, CellCentre(toolPars(), 2, 2));
    EXPECT_EQ(LeadNum(toolPars()->grid().Text(2, 2)), above + 32);
}

// Moving onto a "HOR DRILL" row relabels the tool headings to lengths and shows FrameHorDrill. A
// "VERTICAL" row gives bit counts and pitch and hides that frame. Header section 5 is grid column
// 6.
TEST_F(MainWindowTest, ToolHeadingsFollowTheKindOfTheRowEntered) {
    Grid& tools = toolPars()->grid();
    tools.SetText(3, 1, "HOR DRILL");
    tools.SetText(4, 1, "VERTICAL");
    window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
    toolPars()->setFocus();
    toolPars()->setActiveCell(2, 1);
    QApplication::processEvents();

    Key(Qt::Key_Down);
    QAbstractItemModel* m = toolPars()->model();
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "Len -X");
    EXPECT_EQ(m->headerData(8, Qt::Horizontal).toString(), "Len +Y");
    EXPECT_TRUE(Child<QGroupBox>("FrameHorDrill")->isVisible());
    EXPECT_FALSE(Child<QGroupBox>("FrameHorRout")->isVisible());

    Key(Qt::Key_Down);
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "Bits in X");
    EXPECT_EQ(m->headerData(7, Qt::Horizontal).toString(), "Pitch");
    EXPECT_FALSE(Child<QGroupBox>("FrameHorDrill")->isVisible());
}

// An offsets edit made before the Parameters tab has been opened writes no DateChange. After two
// F12 presses reach that tab, the next edit stamps both DateChange and TimeChange.
TEST_F(MainWindowTest, ChangeStampOnlyAfterTheParametersTabOpened) {
    GridView* offsets = Child<GridView>("MacOfs");
    QAbstractItemModel* m = offsets->model();
    m->setData(m->index(1, 0), "12.5", Qt::EditRole);
    EXPECT_EQ(ReadIni("System", "DateChange"), "");

    Key(Qt::Key_F12);
    Key(Qt::Key_F12);
    ASSERT_EQ(window_->mainTab()->currentIndex(), int(MainTab::Parameters));
    m->setData(m->index(1, 0), "13", Qt::EditRole);
    EXPECT_NE(ReadIni("System", "DateChange"), "");
    EXPECT_NE(ReadIni("System", "TimeChange"), "");
}

// The terminal tab takes the focus into PMTerm. The typed line goes to the virtual controller,
// which sets I130 to 7 and answers "OK" in grid row 2.
TEST_F(MainWindowTest, TerminalEnterSendsTheLineAndShowsTheReplyBelow) {
    window_->mainTab()->setCurrentIndex(int(MainTab::System));
    Child<QTabWidget>("System")->setCurrentIndex(SystemPage::Terminal);
    QApplication::processEvents();
    GridView* term = Child<GridView>("PMTerm");
    ASSERT_TRUE(term->hasFocus());
    term->setActiveCell(1, 1);
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClick(term, 'I');
    QTest::keyClicks(QApplication::focusWidget(), "130=7");
    Key(Qt::Key_Return);

    EXPECT_EQ(term->grid().Text(1, 1), "I130=7");
    EXPECT_EQ(term->model()->index(1, 0).data().toString(), "OK");
    EXPECT_EQ(term->currentIndex().row(), 2) << "the cursor waits in a fresh row";
    EXPECT_EQ(link_->VirtualEngine()->Var('I', 130), 7);
}

// Apply sends the edited servo cell, model row 2, to the virtual engine, so I230 reads 61000
// there. Moving the focus off the parameter pages with F11 then writes Servo_Parameters under
// FunPath, with CRLF line ends.
TEST_F(MainWindowTest, ServoApplySendsTheEditedCellAndLeavingThePagesWritesTheFile) {
    window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
    Child<QTabWidget>("Parms")->setCurrentIndex(ParametersPage::MachineServos);
    QApplication::processEvents();
    QTest::mouseClick(Child<QPushButton>("BtnFmPMAC"), Qt::LeftButton);
    QAbstractItemModel* m = Child<GridView>("ServoPars")->model();
    m->setData(m->index(2, 1), "61000", Qt::EditRole); // I230
    QTest::mouseClick(Child<QPushButton>("BtnSvoApply"), Qt::LeftButton);
    EXPECT_EQ(link_->VirtualEngine()->Var('I', 230), 61000);

    Child<GridView>("ServoPars")->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_F11); // to the Manual tab: the focus leaves the parameter pages
    const auto file = ReadWholeFile(window_->station().FunPath() + "Servo_Parameters");
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find("I230=61000\r\n"), std::string::npos);
}

// A Shift-click on tab 1 of the offsets tab bar shows both interval helpers. Applying an X
// interval fills grid row n with n times the interval after a leading blank: 25 gives " 75" in
// grid row 3.
TEST_F(MainWindowTest, ShiftPressOnTheOffsetsPageControlShowsTheIntervalHelpers) {
    window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
    Child<QTabWidget>("Parms")->setCurrentIndex(ParametersPage::MachineOffsets);
    QApplication::processEvents();
    QTabBar* bar = Child<QTabWidget>("MOfs")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ShiftModifier, bar->tabRect(1).center());
    QApplication::processEvents();
    EXPECT_TRUE(Child<QGroupBox>("XintFrame")->isVisible());
    EXPECT_TRUE(Child<QGroupBox>("YintFrame")->isVisible());
    Child<QLineEdit>("Xint")->setText("25");
    QTest::mouseClick(Child<QPushButton>("XintApply"), Qt::LeftButton);
    EXPECT_EQ(Child<GridView>("XYCorr")->model()->index(2, 0).data().toString(), " 75");

    // Switching to another page and back hides the interval helpers again.
    Child<QTabWidget>("Parms")->setCurrentIndex(ParametersPage::MachineLimits);
    Child<QTabWidget>("Parms")->setCurrentIndex(ParametersPage::MachineOffsets);
    QApplication::processEvents();
    EXPECT_FALSE(Child<QGroupBox>("XintFrame")->isVisible());
}

} // namespace
