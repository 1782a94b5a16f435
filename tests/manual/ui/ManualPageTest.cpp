// The Manual tab's page: the display runs only while the Axis page shows, a held jog stops
// when the tab is left, and the tab's keys reach the manual control.
#include "manual/ManualFixture.h"
#include "widgets/QtApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "manual/CommandLine.h"
#include "manual/DigIo.h"
#include "ui/manual/ManualPage.h"
#include "ui/manual/UpDownControl.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

// The Manual page is the second tab, after a blank Automatic one, so changing the current tab
// enters and leaves it.
class ManualPageTest : public ManualFixture {
  protected:
    static void SetUpTestSuite() { App(); }
    void SetUp() override {
        ManualFixture::SetUp();
        tabs = std::make_unique<QTabWidget>();
        tabs->addTab(new QWidget, QStringLiteral("Automatic"));
        io = std::make_unique<DigIo>(host.link);
        cmd = std::make_unique<CommandLine>(host.link);
        // The tab widget owns the page. Resetting tabs in TearDown deletes the page while io and
        // cmd, which it was given, still exist.
        page = new ManualPage(*mc, *io, *cmd);
        tabs->addTab(page, QStringLiteral("Manual"));
        tabs->resize(600, 420);
        tabs->show();
    }
    void TearDown() override { tabs.reset(); }
    std::unique_ptr<DigIo> io;
    std::unique_ptr<CommandLine> cmd;
    std::unique_ptr<QTabWidget> tabs;
    ManualPage* page = nullptr;
};

// The display timer needs both the Manual tab and its Axis sub-page to be current; leaving either
// one stops it.
TEST_F(ManualPageTest, DisplayRunsOnlyWhileTheAxisPageShows) {
    EXPECT_FALSE(mc->DisplayTimerActive());
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(mc->DisplayTimerActive());
    page->manSub->setCurrentIndex(ManualPage::DigitalIO);
    EXPECT_FALSE(mc->DisplayTimerActive());
    page->manSub->setCurrentIndex(ManualPage::Axis);
    EXPECT_TRUE(mc->DisplayTimerActive());
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(mc->DisplayTimerActive());
}

TEST_F(ManualPageTest, BoxesThatHoldNoNumberAreMarked) {
    WriteIni("ManualControl", "XVelocity", "10");
    tabs->setCurrentIndex(1);
    QApplication::setActiveWindow(tabs.get());
    auto* step = page->findChild<QLineEdit*>(QStringLiteral("StepDistX"));
    ASSERT_NE(step, nullptr);
    step->setFocus();
    step->selectAll();
    // Typing over the whole text leaves "5oo", which the box marks as refused, with a tooltip
    // quoting it.
    QTest::keyClicks(step, QStringLiteral("5oo"));
    EXPECT_TRUE(step->property("refused").toBool());
    EXPECT_EQ(step->toolTip(), QStringLiteral("\"5oo\" is not a number."));
    auto* plus = page->findChild<QPushButton*>(QStringLiteral("StepPX"));
    Sent();
    // A step with a refused distance sends nothing, raises one message and puts the focus back in
    // the box.
    plus->click();
    EXPECT_EQ(Sent(), Strings{});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(step->hasFocus()) << "the refused box takes the focus for its correction";
    // Two backspaces from the end leave "5", a number, which clears the mark and the style sheet.
    QTest::keyClick(step, Qt::Key_End);
    QTest::keyClick(step, Qt::Key_Backspace);
    QTest::keyClick(step, Qt::Key_Backspace);
    EXPECT_FALSE(step->property("refused").toBool());
    EXPECT_TRUE(step->styleSheet().isEmpty());
}

TEST_F(ManualPageTest, LeavingTheTabStopsAHeldJog) {
    WriteIni("ManualControl", "XVelocity", "10");
    tabs->setCurrentIndex(1);
    auto* upDownX = page->findChild<UpDownControl*>(QStringLiteral("UpDownX"));
    ASSERT_NE(upDownX, nullptr);
    // The press alone starts the X jog, and leaving the tab must send the stop twice.
    QTest::mousePress(upDownX, Qt::LeftButton, {}, QPoint(50, 10));
    Sent();
    tabs->setCurrentIndex(0); // the release never comes to the page
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
}

TEST_F(ManualPageTest, KeysOfTheManualTab) {
    WriteIni("ManualControl", "XVelocity", "10");
    WriteIni("ManualControl", "ZVelocity", "5");
    tabs->setCurrentIndex(1);
    Sent();
    KeyResult r;
    // carryOut is handed its actions directly, so each key's effect is tested apart from whatever
    // would choose those actions.
    r.actions = {KeyAction::KeyboardJog};
    page->carryOut(r, Qt::Key_Left, Qt::ControlModifier);
    // With X velocity 10 and Ctrl held, Left sends the velocity setting and then a bounded X minus
    // jog.
    EXPECT_EQ(Sent(), (Strings{"I122= 1.6666667", "&1%100#1J^- 500.00001"})) << "a bounded jog";
    // Turning to the Z page first stops the X jog. On that page Up jogs Z minus, and only the
    // prefix of that last command is checked.
    r.actions = {KeyAction::NextXyzPage, KeyAction::KeyboardJog};
    page->carryOut(r, Qt::Key_Up, Qt::ControlModifier); // now on "Z ": Up jogs Z minus
    EXPECT_EQ(page->xyzTab->currentIndex(), ManualPage::Z);
    const Strings sent = Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), kStop) << "the page change ends the X jog";
    EXPECT_EQ(sent.back().rfind("&1%100#3J^-", 0), 0u) << sent.back();
    r.actions = {KeyAction::SetPoint};
    // F2 carries out the set point, and its last command matches the end of SetPoint's sequence.
    page->carryOut(r, Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(Sent().back(), "&1%100");
}

} // namespace
} // namespace kvn::test
