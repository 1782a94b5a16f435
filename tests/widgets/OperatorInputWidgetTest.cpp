// Operator input at the keyboard: capitals typed with Shift on the run tab, numbers refused
// in set-up cells, edits pending when the window closes, and the interval box with its
// up-down.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

#include "QtApp.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "platform/AtomicFile.h"
#include "setup/SetupPages.h"
#include "station/Station.h"
#include "support/DemoWindow.h"
#include "ui/setup/ParametersPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"

using namespace kvn;

namespace {

class OperatorInputWidgetTest : public test::DemoWindowTest {
  protected:
    // Keys go to the widget that has the focus, as the operator's keys do.
    void Type(const char* text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        for (const char* c = text; *c; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c, mods);
            QApplication::processEvents();
        }
    }
    void Enter() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    void ShowToolGrid() {
        window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
        Child<QTabWidget>("Parms")->setCurrentIndex(ParametersPage::ToolOffsets);
        Child<GridView>("ToolPars")->setFocus();
        QApplication::processEvents();
    }
};

TEST_F(OperatorInputWidgetTest, ShiftAndLettersTypeCapitalsIntoTheRunList) {
    GridView* list = Child<GridView>("RunList");
    auto* parkX = Child<QCheckBox>("ParkX");
    auto inList = [list] {
        QWidget* f = QApplication::focusWidget();
        return f == list || list->isAncestorOf(f);
    };
    // Elsewhere on the run tab, Shift with the letter in one event (the Shift itself went to
    // another window): the focus moves and the capital still arrives.
    list->setActiveCell(1, 2);
    parkX->setFocus();
    QApplication::processEvents();
    QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::ShiftModifier, QStringLiteral("D"));
    QApplication::sendEvent(parkX, &d);
    QApplication::processEvents();
    EXPECT_TRUE(inList());
    // Shift pressed again for each further letter, in the open cell editor: it stays open.
    Type("OOR", Qt::ShiftModifier);
    Enter();
    EXPECT_EQ(station_->List().Cells().Text(1, 2), "DOOR");

    // The usual way: Shift goes down first and takes the focus to the list.
    list->setActiveCell(2, 2);
    parkX->setFocus();
    QApplication::processEvents();
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(inList());
    Type("LID", Qt::ShiftModifier);
    Enter();
    EXPECT_EQ(station_->List().Cells().Text(2, 2), "LID");
}

TEST_F(OperatorInputWidgetTest, ATypingMistakeInANumberCellIsRefusedAndTold) {
    ShowToolGrid();
    GridView* tools = Child<GridView>("ToolPars");
    tools->setActiveCell(1, 5);
    const std::string before = tools->grid().Text(1, 5);
    Type("25O0");
    Enter();
    EXPECT_EQ(tools->grid().Text(1, 5), before);
    EXPECT_EQ(tools->model()->index(0, 4).data().toString().toStdString(), before);
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].title, "Tool Offsets");
    EXPECT_EQ(prompts_.Asked()[0].text.substr(0, 23), "\"25O0\" is not a number.");

    tools->setActiveCell(1, 5);
    Type("2500");
    Enter();
    EXPECT_EQ(tools->grid().Text(1, 5), "2500");
    EXPECT_EQ(prompts_.Asked().size(), 1u);
}

TEST_F(OperatorInputWidgetTest, ClosingTheWindowSavesWhatWasTypedButNotLeft) {
    ShowToolGrid();
    GridView* tools = Child<GridView>("ToolPars");
    tools->setActiveCell(1, 5);
    Type("9.5");
    Enter(); // confirmed, the focus stays in the grid
    tools->setActiveCell(1, 4);
    Type("3.25");                                             // the cell editor still open
    QTest::keyClicks(Child<QLineEdit>("ToolClearance"), "7"); // typed, never left
    QApplication::processEvents();
    ASSERT_TRUE(tools->isAncestorOf(QApplication::focusWidget()));

    window_->close();
    const std::string saved = ReadWholeFile(home_ + "ToolOffsets").value_or("");
    const std::string firstRow = saved.substr(0, saved.find('\n'));
    EXPECT_NE(firstRow.find("3.25,9.5"), std::string::npos) << firstRow;
    EXPECT_EQ(ReadIni("MachineData", "ToolClearance").back(), '7');
}

TEST_F(OperatorInputWidgetTest, ClosingTheWindowSavesCorrectorsFilledByAnInterval) {
    // The corrector grid never had the focus: only the close itself can save what the
    // interval helper wrote into it.
    window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
    Child<QTabWidget>("Parms")->setCurrentIndex(ParametersPage::MachineOffsets);
    Child<QTabWidget>("MOfs")->setCurrentIndex(ParametersPage::AxisCorrectors);
    window_->setupPages().OffsetsShiftPressed();
    QApplication::processEvents();
    Child<QLineEdit>("Yint")->setFocus();
    Child<QLineEdit>("Yint")->setText("40");
    QTest::mouseClick(Child<QPushButton>("YintApply"), Qt::LeftButton);
    ASSERT_EQ(Child<GridView>("XYCorr")->grid().Text(2, 3), " 80");

    window_->close();
    const std::string saved = ReadWholeFile(home_ + "XYCorrectors").value_or("");
    EXPECT_NE(saved.find(" 80"), std::string::npos) << saved.substr(0, 80);
}

TEST_F(OperatorInputWidgetTest, IntervalBoxTakesDecimalsAndStepsByOne) {
    window_->mainTab()->setCurrentIndex(int(MainTab::Parameters));
    Child<QTabWidget>("Parms")->setCurrentIndex(ParametersPage::MachineOffsets);
    Child<QTabWidget>("MOfs")->setCurrentIndex(ParametersPage::AxisCorrectors);
    window_->setupPages().OffsetsShiftPressed();
    QApplication::processEvents();
    ASSERT_TRUE(Child<QGroupBox>("XintFrame")->isVisible());
    Child<QLineEdit>("Xint")->setText("12.5");
    QTest::mouseClick(Child<QToolButton>("XintUp"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("Xint")->text(), "13.5");
    QTest::mouseClick(Child<QToolButton>("XintDown"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("XintApply"), Qt::LeftButton);
    const Grid& corr = Child<GridView>("XYCorr")->grid();
    EXPECT_EQ(corr.Text(1, 1), " 12.5");
    EXPECT_EQ(corr.Text(2, 1), " 25");
}

} // namespace
