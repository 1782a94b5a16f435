// The Digital I/O page inside the station window: F10 from the Manual tab, the mode keys, the
// command line's hold on them, and the refresh that runs only while the page shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "station/Station.h"
#include "support/DemoWindow.h"
#include "ui/manual/ManualPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"

namespace kvn::test {
namespace {

class DigitalIoWindow : public test::DemoWindowTest {
  protected:
    template <typename T> T* Find(const char* name) {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    bool Checked(const char* name) { return Find<QRadioButton>(name)->isChecked(); }
};

TEST_F(DigitalIoWindow, TheOperatorReachesThePageAndItsModeKeys) {
    auto* grid = Find<GridView>("DigIO");
    ASSERT_NE(grid, nullptr);
    Key(Qt::Key_F12); // Manual tab
    Key(Qt::Key_F10); // "Digital I/O (f10)"
    QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), 5000);
    EXPECT_EQ(grid->grid().Text(1, 3), "CLAMP_1") << "the demo machine's names";
    EXPECT_EQ(grid->grid().Cols(), 4);

    Key(Qt::Key_M);
    EXPECT_TRUE(Checked("OptMomentary"));
    Key(Qt::Key_T);
    EXPECT_TRUE(Checked("OptToggle"));

    auto* sCmd = Find<QLineEdit>("SCmd");
    sCmd->setFocus();
    QApplication::processEvents();
    Key(Qt::Key_M);
    EXPECT_TRUE(Checked("OptToggle")) << "typed into the command line, not obeyed";
    EXPECT_EQ(sCmd->text(), "m");
    Key(Qt::Key_Escape);
    EXPECT_TRUE(grid->hasFocus());

    // The other tabs and the Axis page stop the refresh; the way back starts it again.
    Key(Qt::Key_F9);
    auto* manSub = Find<QTabWidget>("ManSub");
    EXPECT_EQ(manSub->currentIndex(), ManualPage::Axis);
    int reads = 0;
    link_->SetVirtualReceiver([&](const std::string& c) { reads += c.rfind("RHL", 0) == 0; });
    QTest::qWait(1200);
    EXPECT_EQ(reads, 0);
    Key(Qt::Key_F10);
    QTRY_VERIFY_WITH_TIMEOUT(reads >= 2, 5000);
    Key(Qt::Key_F11); // Automatic tab
    reads = 0;
    QTest::qWait(1200);
    EXPECT_EQ(reads, 0);
    link_->SetVirtualReceiver({});
}

} // namespace
} // namespace kvn::test
