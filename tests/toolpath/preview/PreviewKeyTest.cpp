// The preview from the Automatic tab: F5 and "Preview (f5)" open it for the active run-list
// entry; F5 on another tab does not; a row without an entry is refused with a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "runlist/RunList.h"
#include "runlist/ui/AutomaticPage.h"
#include "shell/ui/MainWindow.h"
#include "station/Station.h"
#include "support/ScratchDir.h"
#include "toolpath/ui/PreviewCanvas.h"
#include "toolpath/ui/PreviewWindow.h"
#include "widgets/GridView.h"
#include "widgets/QtApp.h"

using namespace kvn;
namespace fs = std::filesystem;

namespace {

class PreviewKeyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        fs::copy(KVN_DEMO_HOME, dir_.Path() / "home", fs::copy_options::recursive);
        home_ = (dir_.Path() / "home").string() + "/";
        SetAppDir(home_);
        QDir::setCurrent(QString::fromStdString(home_));
        WriteIni("Communications", "SimSpeed", "50");
        link_ = std::make_unique<ControllerLink>();
        station_ = std::make_unique<Station>(*link_, prompts_);
        station_->Load();
        window_ = std::make_unique<MainWindow>(*station_);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        if (station_) station_->Stop();
        window_.reset();
        station_.reset();
    }

    PreviewWindow* Preview() { return window_->findChild<PreviewWindow*>("previewWindow"); }
    bool PreviewShown() { return Preview() && Preview()->isVisible(); }
    void Key(int key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window_.get();
        QTest::keyClick(target, Qt::Key(key));
        QApplication::processEvents();
    }
    void ActiveRow(int row) {
        station_->RunList().SetActive(row, ColProgram);
        window_->automatic()->runList->sync();
        window_->automatic()->runList->setFocus();
    }

    test::ScratchDir dir_{"preview_keys"};
    std::string home_;
    ScriptedPrompts prompts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(PreviewKeyTest, F5AndTheButtonOpenThePreviewOfTheActiveEntry) {
    ASSERT_EQ(station_->RunList().Text(1, ColProgram), "SHELF") << "the demo's last list";
    ActiveRow(1);
    Key(Qt::Key_F5);
    ASSERT_TRUE(PreviewShown());
    EXPECT_EQ(Preview()->windowTitle(), "Preview: SHELF on S");
    EXPECT_FALSE(Preview()->Canvas()->Scene().holes.empty());
    EXPECT_TRUE(fs::exists(fs::path(home_) / "programs" / "CMP" / "SHELF.CP3")) << "compiled first";
    Preview()->close();

    ActiveRow(2);
    auto* button = window_->findChild<QPushButton*>("BtnPreview");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Preview (f5)");
    button->click();
    QApplication::processEvents();
    ASSERT_TRUE(PreviewShown());
    EXPECT_EQ(Preview()->windowTitle(), "Preview: GABLE on FS");
    Preview()->close();

    window_->findChild<QTabWidget*>("MainTab")->setCurrentIndex(1);
    QApplication::processEvents();
    Key(Qt::Key_F5);
    EXPECT_FALSE(PreviewShown()) << "F5 means nothing on the Manual tab";
    EXPECT_TRUE(prompts_.Asked().empty());
}

TEST_F(PreviewKeyTest, ARowWithoutAnEntryOpensNothing) {
    ActiveRow(30);
    Key(Qt::Key_F5);
    EXPECT_FALSE(PreviewShown());
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].title, "Preview");
}

} // namespace
