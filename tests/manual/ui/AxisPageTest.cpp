// The Axis page's widgets: the exact captions, and that each control reaches the manual
// control (found by object name, driven as the operator would).
#include "manual/ManualFixture.h"
#include "widgets/QtApp.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "ui/manual/AxisPage.h"
#include "ui/manual/DynXYView.h"
#include "ui/manual/UpDownControl.h"
#include "ui/widgets/Latin1.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

// Each test gets an AxisPage built on the fixture's manual control, sized and shown so that
// visibility and pixel checks have a laid-out widget.
class AxisPageTest : public ManualFixture {
  protected:
    // Widgets need the Qt application that App() provides before any of them is made.
    static void SetUpTestSuite() { App(); }
    void SetUp() override {
        ManualFixture::SetUp();
        page = std::make_unique<AxisPage>(*mc);
        page->resize(600, 400);
        page->show();
        mc->DynXY().Clear();
    }
    void TearDown() override { page.reset(); }
    // Looks a widget up by object name. A missing name records a failure that names it, and the
    // null pointer is still returned.
    template <typename T> T* Find(const char* name) {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::unique_ptr<AxisPage> page;
};

TEST_F(AxisPageTest, CaptionsAreTheMachines) {
    QStringList tabs;
    for (int i = 0; i < page->xyzTab()->count(); ++i)
        tabs << page->xyzTab()->tabText(i);
    // Captions are compared character for character, trailing spaces and spellings included, so
    // any edit to the page's texts shows up here.
    EXPECT_EQ(tabs, (QStringList{"X Y", "Z ", "Dynamic XY", "Open Loop"}));
    QStringList frames;
    for (QGroupBox* g : page->findChildren<QGroupBox*>())
        frames << g->title();
    for (const char* f : {"X Velocity", "Y Velocity", "Z Velocity", "X Position", "Y Postion",
                          "Z Postion", "1   (X) ", "2   (Y) ", "3  (Z) ", "4 ", "Z"})
        EXPECT_TRUE(frames.contains(QString::fromLatin1(f))) << f;
    EXPECT_EQ(Find<QPushButton>("StepPX")->text(), "Step +");
    EXPECT_EQ(Find<QPushButton>("StepPY")->text(), "Step+");
    EXPECT_EQ(Find<QPushButton>("MovToZ")->text(), "Move To...");
    EXPECT_EQ(Find<QPushButton>("SetPoint")->text(), "SetPoint (f2)");
    EXPECT_EQ(Find<QPushButton>("ManStop")->text(), "Stop (space bar)");
    EXPECT_EQ(Find<QSlider>("SliderYVel")->orientation(), Qt::Vertical);
}

TEST_F(AxisPageTest, ControlsReachTheMachine) {
    mc->ManualShown(ManualControl::AxisPage); // slider ranges from the limits
    Find<QLineEdit>("MovVelX")->clear();
    QTest::keyClicks(Find<QLineEdit>("MovVelX"), "75");
    // The velocity box holds what is typed to the limit loaded by ManualShown: 75 becomes 50.
    EXPECT_EQ(Find<QLineEdit>("MovVelX")->text(), "50");
    Find<QLineEdit>("StepDistX")->clear();
    QTest::keyClicks(Find<QLineEdit>("StepDistX"), "2.5");
    Sent();
    QTest::mouseClick(Find<QPushButton>("StepPX"), Qt::LeftButton);
    // A step sends the report request, the velocity setting and then the jog, in that order, using
    // the distance and velocity just typed.
    EXPECT_EQ(Sent(), (Strings{"^P", "I122= 8.3333335", "&1%100#1J^ 25"}));

    QTest::keyClicks(Find<QLineEdit>("MovVelY"), "10");
    mc->SetJogMode(JogMode::Continuous);
    Sent();
    auto* upDownY = Find<UpDownControl>("UpDownY");
    // In continuous mode, a press and release on UpDownY gives three commands: the second jogs Y
    // minus and the third stops Y.
    QTest::mousePress(upDownY, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseRelease(upDownY, Qt::LeftButton, {}, QPoint(10, 5));
    const Strings sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], "#2J-");
    EXPECT_EQ(sent[2], "#2J/");

    // setValue stands in for a drag, and the position box follows the slider.
    Find<QSlider>("SliderXPos")->setValue(-300); // as a drag does
    EXPECT_EQ(Find<QLineEdit>("MovPosX")->text(), "-300");
}

TEST_F(AxisPageTest, DisplayAndModes) {
    // The reply fixes the reported positions. 15000 is shown as 1500.00 and -2500 as -250.00, a
    // tenth of the reply.
    host.controlReply = "15000 -2500 0 0 0 0 0 0";
    mc->DisplayTick();
    EXPECT_EQ(Find<QLabel>("ManX")->text(), "1500.00");
    EXPECT_EQ(Find<QLabel>("ManY")->text(), "-250.00");
    EXPECT_FALSE(Find<QLabel>("LabelFEY")->isVisible());
    // The FError button brings in the following-error labels and turns the X figure to the colour
    // checked below.
    QTest::mouseClick(Find<QPushButton>("FError"), Qt::LeftButton);
    EXPECT_TRUE(Find<QLabel>("LabelFEY")->isVisible());
    EXPECT_EQ(Find<QLabel>("ManX")->palette().color(QPalette::WindowText), QColor(192, 64, 0));
}

TEST_F(AxisPageTest, PictureClickAndOpenLoop) {
    page->xyzTab()->setCurrentIndex(ManualControl::DynamicXYPage);
    auto* pic = Find<DynXYView>("PicDynXY");
    // toPixel gives where machine point 1000, 1500 is drawn. The click is mapped back to within 40
    // of the target, since the pixel is rounded.
    const QPointF target = pic->toPixel(1000, 1500);
    QTest::mouseClick(pic, Qt::LeftButton, {}, target.toPoint());
    EXPECT_NEAR(LeadNum(FromQ(Find<QLabel>("DynX")->text())), 1000, 40);
    EXPECT_NEAR(LeadNum(FromQ(Find<QLabel>("DynY")->text())), 1500, 40);
    // What is drawn stays in the picture: the target's circle is in the pixmap.
    const QImage img = pic->picture().toImage();
    // Scans the 17 by 17 pixels around the target for black, so the circle counts wherever its
    // outline falls.
    bool inked = false;
    for (int dx = -8; dx <= 8 && !inked; ++dx)
        for (int dy = -8; dy <= 8 && !inked; ++dy)
            inked = img.pixelColor(target.toPoint() + QPoint(dx, dy)) == QColor(Qt::black);
    EXPECT_TRUE(inked);

    page->xyzTab()->setCurrentIndex(ManualControl::OpenLoopPage);
    auto* val = Find<QLineEdit>("FreeVal2");
    // The value box stays disabled until its motor is freed. Typing 150 is held at " 100", and
    // leaving for the XY page disables the box again with its value reset to "0".
    EXPECT_FALSE(val->isEnabled());
    QTest::mouseClick(Find<QPushButton>("FreeAxis2"), Qt::LeftButton);
    EXPECT_TRUE(val->isEnabled());
    Sent();
    val->clear();
    QTest::keyClicks(val, "150");
    EXPECT_EQ(val->text(), " 100");
    page->xyzTab()->setCurrentIndex(ManualControl::XY); // leaving releases the motor
    EXPECT_FALSE(val->isEnabled());
    EXPECT_EQ(val->text(), "0");
}

} // namespace
} // namespace kvn::test
