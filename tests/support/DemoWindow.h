#pragma once
// The station window on a copy of the demo home, with the in-process virtual controller: the
// fixture of the tests that drive the window as the operator does (keys to the focus widget,
// controls found by their object names).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "station/Station.h"
#include "support/ScratchDir.h"
#include "ui/shell/MainWindow.h"
#include "widgets/QtApp.h"

namespace kvn::test {

class DemoWindowTest : public ::testing::Test {
  protected:
    // fastSim: the virtual controller homes in milliseconds instead of seconds.
    explicit DemoWindowTest(bool fastSim = false) : fastSim_(fastSim) {}

    void SetUp() override {
        App();
        std::filesystem::copy(KVN_DEMO_HOME, dir_.Path(), std::filesystem::copy_options::recursive);
        home_ = dir_.Path().string() + "/";
        SetAppDir(home_);
        QDir::setCurrent(QString::fromStdString(home_));
        if (fastSim_) WriteIni("Communications", "SimSpeed", "50");
        link_ = std::make_unique<ControllerLink>();
        station_ = std::make_unique<Station>(*link_, prompts_);
        station_->Load();
        window_ = std::make_unique<MainWindow>(*station_);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        if (station_) station_->Run().Stop();
        window_.reset();
        station_.reset();
    }

    // A control of the window by its object name; a missing one fails the test.
    template <class T> T* Child(const char* name) {
        T* w = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Keys go where the operator's keys go: to the widget that has the focus.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window_.get();
        QTest::keyClick(target, Qt::Key(key), mods);
        QApplication::processEvents();
    }

    ScratchDir dir_{"window"};
    std::string home_;
    ScriptedPrompts prompts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<MainWindow> window_;

  private:
    bool fastSim_;
};

} // namespace kvn::test
