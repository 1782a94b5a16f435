// The run tab as the operator meets it: the focus on the tabs, function keys that follow their
// buttons, and a list with unknown field codes loaded from a file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "QtApp.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "station/Station.h"
#include "support/DemoWindow.h"
#include "ui/runlist/RunListFileDialog.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"

using namespace kvn;

namespace {

// Before each test the fixture gives the run list the focus, so the function keys sent go through
// the main window.
class RunTabTest : public test::DemoWindowTest {
  protected:
    RunTabTest() : DemoWindowTest(true) {}
    void SetUp() override {
        DemoWindowTest::SetUp();
        runList()->setFocus();
        QApplication::processEvents();
    }

    GridView* runList() { return Child<GridView>("RunList"); }
    RunListFileDialog* runListDialog() { return Child<RunListFileDialog>("LSRList"); }
};

// Focusing the tab bar hands the focus to the run list on the Run tab. On the Parameters tab the
// bar keeps it.
TEST_F(RunTabTest, TheTabsPassTheFocusToTheRunListOnTheRunTabOnly) {
    QTabBar* tabs = window_->mainTab()->tabBar();
    tabs->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(runList()->hasFocus());

    window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
    tabs->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(tabs->hasFocus());
}

// F9 opens the dialog in load mode. F8 flips ParkY and stores "1" or "0". F2 starts a run at the
// active cell, after which F9 does nothing while Load is disabled, but F10 still opens save mode.
TEST_F(RunTabTest, F9AndF8FollowTheirControls) {
    RunListFileDialog* dialog = runListDialog();
    Key(Qt::Key_F9);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->saveMode());
    // The dialog is hidden, and the main window is reactivated and refocused, so the next keys
    // reach the window again.
    dialog->hide();
    QApplication::setActiveWindow(window_.get());
    runList()->setFocus();
    QApplication::processEvents();

    auto* parkY = Child<QCheckBox>("ParkY");
    const bool before = parkY->isChecked();
    Key(Qt::Key_F8);
    EXPECT_EQ(parkY->isChecked(), !before);
    EXPECT_EQ(ReadIni("Preferences", "ParkY"), before ? "0" : "1");

    runList()->setActiveCell(1, 2);
    Key(Qt::Key_F2);
    // RunRow moves above 0 once a run has started; the wait allows up to 8 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return station_->List().RunRow() > 0; }, 8000));
    const std::string running = station_->List().Cells().Text(station_->List().RunRow(), 2);
    EXPECT_FALSE(Child<QPushButton>("LoadLst")->isEnabled());
    Key(Qt::Key_F9);
    EXPECT_FALSE(dialog->isVisible()) << "Load is disabled during a run";
    // The running row's program is unchanged, so the blocked F9 loaded nothing over it.
    EXPECT_EQ(station_->List().Cells().Text(station_->List().RunRow(), 2), running);
    Key(Qt::Key_F10);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->saveMode());
}

// A list with the field codes "QQ" and "s", loaded from a file, then F2.
TEST_F(RunTabTest, AListWithUnknownFieldCodesIsNamedAndNeverStarts) {
    // Two rows whose third field holds the codes "QQ" and "s".
    std::ofstream(home_ + "runlists/Odd", std::ios::binary)
        << "programs/,SHELF,QQ,,,,\nprograms/,GABLE,s,,,,\n";
    Key(Qt::Key_F9);
    RunListFileDialog* dialog = runListDialog();
    auto items = dialog->rLst->findItems(QStringLiteral("Odd"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    dialog->rLst->setCurrentItem(items[0]);
    QTest::mouseClick(dialog->btnLoad, Qt::LeftButton);
    ASSERT_FALSE(prompts_.Asked().empty());
    // rfind at position 0 returning 0 checks that the text starts with the message.
    EXPECT_EQ(prompts_.Asked().back().text.rfind("Field code not known", 0), 0u);

    QApplication::setActiveWindow(window_.get());
    runList()->setFocus();
    runList()->setActiveCell(1, 2);
    Key(Qt::Key_F2);
    EXPECT_EQ(prompts_.Asked().back().text.rfind("   Nothing to run...   ", 0), 0u);
    // F2 reports nothing to run and starts nothing: there is no streaming timer, Stop is off and
    // Load stays on.
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_FALSE(Child<QPushButton>("BTNStop")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("LoadLst")->isEnabled());
}

} // namespace
