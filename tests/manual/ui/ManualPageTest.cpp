// The Manual tab's page: the display runs only while the Axis page shows, a held jog stops
// when the tab is left, and the tab's keys reach the manual control.
#include "manual/ManualFixture.h"
#include "widgets/QtApp.h"

#include <QTabWidget>
#include <QTest>

#include "manual/CommandLine.h"
#include "manual/DigIo.h"
#include "manual/ui/ManualPage.h"
#include "manual/ui/UpDownControl.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

class ManualPageTest : public ManualFixture {
  protected:
    static void SetUpTestSuite() { App(); }
    void SetUp() override {
        ManualFixture::SetUp();
        tabs = std::make_unique<QTabWidget>();
        tabs->addTab(new QWidget, QStringLiteral("Automatic"));
        io = std::make_unique<DigIo>(host.link);
        cmd = std::make_unique<CommandLine>(host.link);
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

TEST_F(ManualPageTest, LeavingTheTabStopsAHeldJog) {
    tabs->setCurrentIndex(1);
    auto* upDownX = page->findChild<UpDownControl*>(QStringLiteral("UpDownX"));
    ASSERT_NE(upDownX, nullptr);
    QTest::mousePress(upDownX, Qt::LeftButton, {}, QPoint(50, 10));
    Sent();
    tabs->setCurrentIndex(0); // the release never comes to the page
    EXPECT_EQ(Sent(), (Strings{kStop, kStop}));
}

TEST_F(ManualPageTest, KeysOfTheManualTab) {
    tabs->setCurrentIndex(1);
    Sent();
    KeyResult r;
    r.actions = {KeyAction::KeyboardJog};
    page->carryOut(r, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Sent(), (Strings{"I122= 0", "&1%100#1J-"})); // a fresh home: no velocity yet
    r.actions = {KeyAction::NextXyzPage, KeyAction::KeyboardJog};
    page->carryOut(r, Qt::Key_Up, Qt::ControlModifier); // now on "Z ": Up jogs Z minus
    EXPECT_EQ(page->xyzTab->currentIndex(), ManualPage::Z);
    const Strings sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "&1%100#3J-");
    r.actions = {KeyAction::SetPoint};
    page->carryOut(r, Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(Sent().back(), "&1%100");
}

} // namespace
} // namespace kvn::test
