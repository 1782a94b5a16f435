// The Automatic tab's own wiring: each control reaches the station, and the page follows the
// station's changes even when no key or click of the page made them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "config/Config.h"
#include "station/Station.h"
#include "support/DemoWindow.h"
#include "ui/runlist/RunListFileDialog.h"
#include "ui/widgets/GridView.h"

using namespace kvn;

namespace {

class AutomaticPageTest : public test::DemoWindowTest {
  protected:
    AutomaticPageTest() : DemoWindowTest(true) {}

    void Click(const char* name) {
        QTest::mouseClick(Child<QAbstractButton>(name), Qt::LeftButton);
        QApplication::processEvents();
    }
    bool Enabled(const char* name) { return Child<QPushButton>(name)->isEnabled(); }
    std::string ListCell(int row, int col) {
        GridView* list = Child<GridView>("RunList");
        return list->model()->index(row - 1, col - 1).data().toString().toStdString();
    }
    void StartByClick() {
        Child<GridView>("RunList")->setActiveCell(1, 2);
        Click("BTNStart");
        ASSERT_TRUE(QTest::qWaitFor([&] { return station_->List().RunRow() > 0; }, 8000));
    }
};

TEST_F(AutomaticPageTest, TheBoxesKeepTheirPreferenceAndFollowTheStation) {
    struct Box {
        const char* name;
        const char* key; // under [Preferences]
    };
    for (const Box& b :
         {Box{"ParkX", "ParkX"}, Box{"ParkY", "ParkY"}, Box{"RunOnce", "RunEachOnce"}}) {
        SCOPED_TRACE(b.name);
        auto* box = Child<QCheckBox>(b.name);
        const bool before = box->isChecked();
        Click(b.name);
        EXPECT_EQ(ReadIni("Preferences", b.key), before ? "0" : "1");
        EXPECT_EQ(box->isChecked(), !before);
    }

    // Changed by the station itself (as a key does), the box shows it at once.
    const bool parkX = Child<QCheckBox>("ParkX")->isChecked();
    station_->Run().SetParkX(!parkX);
    EXPECT_EQ(Child<QCheckBox>("ParkX")->isChecked(), !parkX);
}

TEST_F(AutomaticPageTest, TheListButtonsOpenTheDialogCompileAndClear) {
    auto* dialog = Child<RunListFileDialog>("LSRList");
    for (bool save : {false, true}) {
        Click(save ? "SaveLst" : "LoadLst");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->saveMode(), save);
        dialog->hide();
    }

    ASSERT_EQ(ListCell(1, 2), "SHELF") << "the demo's last list";
    prompts_.Push(PromptAnswer::No);
    Click("BtnCompile");
    prompts_.Push(PromptAnswer::Yes);
    Click("BtnClr");
    ASSERT_EQ(prompts_.Asked().size(), 2u);
    EXPECT_EQ(prompts_.Asked()[0].text, "Compile List entry  1 ? ");
    EXPECT_EQ(prompts_.Asked()[1].text, "Clear all entries? ");
    EXPECT_EQ(ListCell(1, 2), "") << "the grid shows the cleared list";
    EXPECT_FALSE(Enabled("BTNStart"));
}

TEST_F(AutomaticPageTest, StartAndStopFollowTheRunHoweverItEnds) {
    StartByClick();
    EXPECT_TRUE(Enabled("BTNStop"));
    EXPECT_FALSE(Enabled("LoadLst"));
    EXPECT_FALSE(Enabled("BtnClr"));
    Click("BTNStop");
    EXPECT_EQ(station_->List().RunRow(), 0);
    EXPECT_FALSE(Enabled("BTNStop"));

    // A run the station ends on its own account: the controls come back without a key.
    StartByClick();
    station_->Run().Stop();
    QApplication::processEvents();
    EXPECT_FALSE(Enabled("BTNStop"));
    EXPECT_TRUE(Enabled("LoadLst"));
    EXPECT_TRUE(Enabled("BtnClr"));
}

} // namespace
