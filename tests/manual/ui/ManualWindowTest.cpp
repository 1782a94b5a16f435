// The Manual tab inside the station window, driven by keys as the operator drives it: the focus
// lands on Stop, Ctrl + arrow jogs wherever the focus is on the Axis page and never turns a
// page, and a held key (release and press pairs, as X11 repeats it) is one motion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include "manual/ManualControl.h"
#include "support/DemoWindow.h"

namespace kvn::test {
namespace {

const std::string kStop = "#1J/#2J/#3J/";

class ManualWindow : public DemoWindowTest {
  protected:
    void SetUp() override {
        DemoWindowTest::SetUp();
        station_->SetCommandLog([this](const std::string& c) {
            if (c != "^P") sent.push_back(c); // the display's reports
        });
    }
    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const std::string& c) {
            return c.rfind(prefix, 0) == 0;
        }));
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    std::vector<std::string> sent;
};

TEST_F(ManualWindow, TheFocusIsOnStopWhenTheTabOrTheAxisPageIsEntered) {
    auto* stop = Child<QPushButton>("ManStop");
    Key(Qt::Key_F12);
    EXPECT_EQ(Focus(), stop) << (Focus() ? Focus()->metaObject()->className() : "none");
    Key(Qt::Key_F10);
    EXPECT_NE(Focus(), stop);
    Key(Qt::Key_F9);
    EXPECT_EQ(Focus(), stop);
    Key(Qt::Key_F11); // and back in from the Automatic tab
    Key(Qt::Key_F12);
    EXPECT_EQ(Focus(), stop);
}

TEST_F(ManualWindow, CtrlArrowJogsAndTurnsNoPage) {
    Key(Qt::Key_F12);
    auto* manSub = Child<QTabWidget>("ManSub");
    auto* xyz = Child<QTabWidget>("XYZTab");
    ASSERT_TRUE(station_->Run().StartEnabled()) << "the demo's run list is loaded";
    // The focus on the tab strips, where an arrow turns the page.
    for (QTabWidget* strip : {manSub, xyz}) {
        strip->tabBar()->setFocus();
        QApplication::processEvents();
        sent.clear();
        QTest::keyPress(Focus(), Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(manSub->currentIndex(), 0);
        EXPECT_EQ(xyz->currentIndex(), 0);
        EXPECT_EQ(Count("&1%100#1J^ "), 1) << "X jogs";
        EXPECT_EQ(Count(kStop), 0);
        QTest::keyRelease(Focus(), Qt::Key_Right, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(Count(kStop), 2, 2000);
    }
    // On "Z " the same key jogs nothing and turns nothing either.
    xyz->setCurrentIndex(1);
    xyz->tabBar()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Focus(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(xyz->currentIndex(), 1);
}

TEST_F(ManualWindow, AHeldKeyIsOneMotion) {
    Key(Qt::Key_F12);
    station_->Manual().SetJogMode(JogMode::Continuous);
    sent.clear();
    QWidget* at = Focus();
    QTest::keyPress(at, Qt::Key_Left, Qt::ControlModifier);
    for (int i = 0; i < 10; ++i) { // about 1.5 s of X11's repeat, unmarked
        QTest::keyRelease(at, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyPress(at, Qt::Key_Left, Qt::ControlModifier);
        QTest::qWait(5);
    }
    EXPECT_EQ(Count("&1%100#1J-"), 1);
    EXPECT_EQ(Count(kStop), 0) << "no stop between the repeats";
    QTest::keyRelease(at, Qt::Key_Left, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(Count(kStop), 2, 2000);
}

} // namespace
} // namespace kvn::test
