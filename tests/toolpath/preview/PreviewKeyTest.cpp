// The preview from the Automatic tab: F5 and "Preview (f5)" open it for the active run-list
// entry; F5 on another tab does not; a row without an entry is refused with a message.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "manual/ManualControl.h"
#include "runlist/RunList.h"
#include "station/Station.h"
#include "support/DemoWindow.h"
#include "support/ScratchDir.h"
#include "ui/preview/PreviewCanvas.h"
#include "ui/preview/PreviewWindow.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"
#include "util/Numbers.h"
#include "widgets/QtApp.h"

using namespace kvn;
namespace fs = std::filesystem;

namespace {

// Runs against the demo window and station that DemoWindowTest provides, and finds the preview as
// the child named previewWindow. Preview() is null while no such window exists.
class PreviewKeyTest : public test::DemoWindowTest {
  protected:
    PreviewKeyTest() : DemoWindowTest(true) {}

    PreviewWindow* Preview() { return window_->findChild<PreviewWindow*>("previewWindow"); }
    bool PreviewShown() { return Preview() && Preview()->isVisible(); }
    // Makes a run-list row active in the program column and syncs the RunList grid so it shows
    // that row. It then focuses the grid so the following F5 press reaches it.
    void ActiveRow(int row) {
        station_->List().Cells().SetActive(row, ColProgram);
        GridView* list = Child<GridView>("RunList");
        list->sync();
        list->setFocus();
    }
};

TEST_F(PreviewKeyTest, F5AndTheButtonOpenThePreviewOfTheActiveEntry) {
    ASSERT_EQ(station_->List().Cells().Text(1, ColProgram), "SHELF") << "the demo's last list";
    ActiveRow(1);
    Key(Qt::Key_F5);
    ASSERT_TRUE(PreviewShown());
    EXPECT_EQ(Preview()->windowTitle(), "Preview: SHELF on S");
    EXPECT_FALSE(Preview()->Canvas()->Scene().holes.empty());
    EXPECT_TRUE(fs::exists(fs::path(home_) / "programs" / "CMP" / "SHELF.CP3")) << "compiled first";
    Preview()->close();
    // Posting DeferredDelete carries out the deletion the close queued, so the window object is
    // gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Preview(), nullptr) << "closed, the window goes with its picture";

    ActiveRow(2);
    auto* button = window_->findChild<QPushButton*>("BtnPreview");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Preview (f5)");
    button->click();
    // Events are processed so that the window opened by the click is shown before the check.
    QApplication::processEvents();
    ASSERT_TRUE(PreviewShown());
    EXPECT_EQ(Preview()->windowTitle(), "Preview: GABLE on FS");
    Preview()->close();

    // Index 1 is the Manual tab. F5 there neither opens a preview nor asks anything.
    window_->findChild<QTabWidget*>("MainTab")->setCurrentIndex(1);
    QApplication::processEvents();
    Key(Qt::Key_F5);
    EXPECT_FALSE(PreviewShown()) << "F5 means nothing on the Manual tab";
    EXPECT_TRUE(prompts_.Asked().empty());
}

// The preview stays open beside the Manual tab: its Axis page's display reads the head's
// position, and the picture shows it there with no call of its own to the controller.
TEST_F(PreviewKeyTest, TheAxisPageShowsTheJoggedHeadOnThePreview) {
    ActiveRow(1);
    Key(Qt::Key_F5);
    ASSERT_TRUE(PreviewShown());
    EXPECT_FALSE(Preview()->Canvas()->Scene().head) << "nothing runs";
    window_->findChild<QTabWidget*>("MainTab")->setCurrentIndex(1);
    // Waits up to 5 s for the Manual display timer, then up to 20 s for a head position to reach
    // the scene. The head must equal the leading numbers of the display's first two axis texts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return station_->Manual().DisplayTimerActive(); }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Preview()->Canvas()->Scene().head.has_value(); }, 20000));
    const AxisDisplay& display = station_->Manual().Display();
    EXPECT_DOUBLE_EQ(Preview()->Canvas()->Scene().head->x, LeadNum(display.Text(0)));
    EXPECT_DOUBLE_EQ(Preview()->Canvas()->Scene().head->y, LeadNum(display.Text(1)));
}

TEST_F(PreviewKeyTest, ARowWithoutAnEntryOpensNothing) {
    // Row 30 has no entry, so F5 opens no window and asks exactly one prompt, titled Preview.
    ActiveRow(30);
    Key(Qt::Key_F5);
    EXPECT_FALSE(PreviewShown());
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].title, "Preview");
}

} // namespace
