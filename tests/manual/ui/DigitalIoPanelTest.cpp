/*
 * Drives a DigitalIoPanel placed on the second page of a two-page tab widget named ManSub, inside
 * a real, active window, with I/O names read from definitions written in SetUp. The fixture builds
 * the window, waits until it is active, and finds the grid, command line and response label by
 * object name. It then gives the grid the focus and clears what SetUp sent. The tests check that
 * the refresh timer runs only while the page shows and the grid has the focus. They also check
 * that keys and clicks on an output cell invert it in toggle and momentary mode, that the command
 * line sends, shows and hands back the focus, and that shift-clicks on ManSub hide and show the
 * command line.
 */
#include "manual/IoFixture.h"

#include "ui/manual/DigitalIoPanel.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace kvn::test {
namespace {

// The panel on the second page of a page control named ManSub, in an active window.
class PanelTest : public IoFixture {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "kvn_manual_ui_tests";
        static char* argv[] = {name, nullptr};
        // The platform must be set before the QApplication is made, since it is read at
        // construction. Offscreen lets the window show and take the focus without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: tearing Qt down among the static destructors at exit crashes.
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }

    void SetUp() override {
        IoFixture::SetUp();
        // The defines give the grid its cell names: VACUUM_BACK appears in the output column of
        // the fifth row.
        WriteDefinitions(
            ";IO DEFS 501,601\r\n#define CLAMP_1_CLOSED M501\r\n#define CLAMP_1 M601\r\n"
            "#define VACUUM_BACK M605\r\n");
        manSub = new QTabWidget(&window);
        manSub->setObjectName(QStringLiteral("ManSub"));
        manSub->addTab(new QWidget, QStringLiteral("Axis (f9)"));
        auto* page = new QWidget;
        // The panel is given ManSub itself, and the tests show it reacting to ManSub's page
        // changes and to shift-clicks on it.
        panel = new DigitalIoPanel(io, cmd, manSub, page);
        (new QVBoxLayout(page))->addWidget(panel);
        manSub->addTab(page, QStringLiteral("Digital I/O (f10)"));
        (new QVBoxLayout(&window))->addWidget(manSub);
        window.resize(800, 540);
        // Selecting the panel's page before show makes it the visible one from the start.
        manSub->setCurrentIndex(1);
        window.show();
        window.activateWindow();
        // Focus checks depend on an active window, so SetUp stops here if the window never becomes
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid = panel->findChild<GridView*>(QStringLiteral("DigIO"));
        sCmd = panel->findChild<QLineEdit*>(QStringLiteral("SCmd"));
        rsp = panel->findChild<QLabel*>(QStringLiteral("RspDisplay"));
        ASSERT_TRUE(grid && sCmd && rsp);
        // Giving the grid the focus starts the refresh. Events are processed so the focus is in
        // place before the commands sent so far are cleared.
        panel->focusGrid();
        QCoreApplication::processEvents();
        sent.clear();
    }

    template <typename T> T* Find(const char* name) {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    // Rows and columns count from 1 as the tests use them, against the 0-based model:
    // CellCentre(5, 3) is the centre of model index (4, 2).
    QPoint CellCentre(int row, int col) {
        return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
    }

    CommandLine cmd{link};
    QWidget window;
    QTabWidget* manSub = nullptr;
    DigitalIoPanel* panel = nullptr;
    GridView* grid = nullptr;
    QLineEdit* sCmd = nullptr;
    QLabel* rsp = nullptr;
};

TEST_F(PanelTest, EnteringTheGridNamesTheCellsAndStartsTheRefresh) {
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(io.TimerDigIOActive());
    EXPECT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "OUT 1-16");
    EXPECT_EQ(grid->model()->index(4, 2).data().toString(), "VACUUM_BACK");
    EXPECT_EQ(Find<QLabel>("IONum")->text(), "  Input    1");
    EXPECT_TRUE(Find<QRadioButton>("OptToggle")->isChecked());
}

// Leaving the page stops the refresh, and coming back restarts it once the grid has the focus
// again.
TEST_F(PanelTest, TheRefreshRunsWhileThePageShows) {
    manSub->setCurrentIndex(0);
    EXPECT_FALSE(io.TimerDigIOActive());
    manSub->setCurrentIndex(1);
    EXPECT_TRUE(io.TimerDigIOActive());
    QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), 5000);
    // The page control taking the focus passes it on to the grid.
    manSub->setFocus();
    EXPECT_FALSE(io.TimerDigIOActive());
    QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), 5000);
    EXPECT_TRUE(io.TimerDigIOActive());
    window.hide();
    EXPECT_FALSE(io.TimerDigIOActive()) << "the Manual tab left";
}

TEST_F(PanelTest, KeysAndClicksOnTheGridInvertTheActiveOutput) {
    QTest::mouseClick(Find<QRadioButton>("OptMomentary"), Qt::LeftButton);
    EXPECT_EQ(io.Mode(), OutputMode::Momentary);
    EXPECT_TRUE(grid->hasFocus()) << "a mode button gives the focus back to the grid";

    // Two Right keys move from the input column to the output column, which the label then names.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(Find<QLabel>("IONum")->text(), "  Output  1");
    // Discards earlier toggles so that only those of the space key are counted.
    Toggles();
    QTest::keyPress(grid, Qt::Key_Space);
    EXPECT_EQ(Engine().Var('M', 601), 1);
    EXPECT_EQ(io.DigIO().BackColour(1, 3), iocolours::On);
    // The keyboard's repeat: release and press pairs, then the real release.
    for (int i = 0; i < 3; ++i) {
        QTest::keyRelease(grid, Qt::Key_Space);
        QTest::keyPress(grid, Qt::Key_Space);
    }
    EXPECT_EQ(Engine().Var('M', 601), 1);
    QTest::keyRelease(grid, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(Engine().Var('M', 601), 0.0, 5000);
    EXPECT_EQ(Toggles(), (std::vector<std::string>{"M601=M601^1", "M601=M601^1"}));

    QTest::mouseClick(Find<QRadioButton>("OptToggle"), Qt::LeftButton);
    Toggles();
    // A double click as the system delivers it: a click, then the double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(5, 3));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(5, 3));
    EXPECT_EQ(Toggles(), std::vector<std::string>{"M605=M605^1"});
    EXPECT_EQ(Find<QLabel>("IONum")->text(), "  Output  5");
}

TEST_F(PanelTest, TheCommandLineSendsShowsAndGivesBackTheGrid) {
    // The command line taking the focus from the grid stops the refresh. Return sends the text and
    // keeps it, and the reply shows in the response label. Escape gives the focus back to the grid
    // and restarts the refresh.
    sCmd->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(cmd.Focused);
    EXPECT_FALSE(io.TimerDigIOActive()) << "the grid lost the focus";
    QTest::keyClicks(sCmd, "P7=3 P7");
    QTest::keyClick(sCmd, Qt::Key_Return);
    EXPECT_EQ(rsp->text(), "3");
    EXPECT_EQ(sCmd->text(), "P7=3 P7");
    QTest::keyClick(sCmd, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_FALSE(cmd.Focused);
    EXPECT_TRUE(io.TimerDigIOActive());
}

TEST_F(PanelTest, ShiftClickOnTheLowerPartOfManSubHidesAndShowsTheCommandLine) {
    const int dpi = manSub->logicalDpiY();
    // Heights are given in twips and turned into pixels at 1440 to the inch, so at 96 dpi low is
    // 300 and high is 266. A plain click, or a shift-click at the higher point, leaves the command
    // line shown. Each shift-click at the lower point flips both the command line and the response
    // label.
    const QPoint low(manSub->width() - 3, 4500 * dpi / 1440);
    const QPoint high(manSub->width() - 3, 4000 * dpi / 1440);
    ASSERT_LT(low.y(), manSub->height());
    QTest::mouseClick(manSub, Qt::LeftButton, Qt::ShiftModifier, high);
    EXPECT_TRUE(sCmd->isVisible());
    QTest::mouseClick(manSub, Qt::LeftButton, Qt::NoModifier, low);
    EXPECT_TRUE(sCmd->isVisible());
    QTest::mouseClick(manSub, Qt::LeftButton, Qt::ShiftModifier, low);
    EXPECT_FALSE(sCmd->isVisible());
    EXPECT_FALSE(rsp->isVisible());
    QTest::mouseClick(manSub, Qt::LeftButton, Qt::ShiftModifier, low);
    EXPECT_TRUE(sCmd->isVisible());
    EXPECT_TRUE(rsp->isVisible());
}

} // namespace
} // namespace kvn::test
