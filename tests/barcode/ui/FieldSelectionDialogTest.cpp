// The "Automatic Field Selection Setup" dialog and the "Barcoding" frame's controls. With
// KVN_SCREENSHOTS set to a directory, both are also written there as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "UiApp.h"
#include "barcode/AutoSelSetup.h"
#include "barcode/BarcodeStation.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "platform/Grid.h"
#include "setup/SetupPages.h"
#include "station/Station.h"
#include "station/StationSetupHost.h"
#include "support/ScratchDir.h"
#include "ui/barcode/FieldSelectionDialog.h"
#include "ui/setup/SystemPage.h"

namespace kvn::test {

// Each test gets its own scratch application directory holding a Barcode section, with codes for N
// and S and only S's flag set.
class FieldSelectionDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The Qt application must exist before any widget is built.
        UiApp();
        // The directory is set before the ini is written, so both the writes and the Load use the
        // scratch copy.
        SetAppDir(scratch_.Dir());
        WriteIni("Barcode", "FieldCode_SFN", "N");
        WriteIni("Barcode", "FieldCode_SFS", "S");
        WriteIni("Barcode", "FieldFlag_SFS", "1");
        settings_.Load();
    }
    ScratchDir scratch_{"kvn_field_dialog"};
    AutoSelSetup settings_;
};

TEST_F(FieldSelectionDialogTest, CaptionsAndControlsAreThoseOfTheSettings) {
    FieldSelectionDialog d(settings_);
    EXPECT_EQ(d.windowTitle(), "Automatic Field Selection Setup");
    QStringList groups;
    for (auto* g : d.findChildren<QGroupBox*>())
        groups << g->title();
    EXPECT_TRUE(groups.contains("Determine Mirror by: "));
    EXPECT_TRUE(groups.contains("Mirror"));
    EXPECT_TRUE(groups.contains("On Match Produce: "));
    EXPECT_TRUE(groups.contains("Set Characters to Trigger Mirror "));
    EXPECT_EQ(d.mpName->text(), "Program Name");
    EXPECT_EQ(d.mCmt->text(), "Comment");
    EXPECT_EQ(d.mbc->text(), "Barcode");
    EXPECT_EQ(d.nmSel->text(), "Norm and Mirror");
    EXPECT_EQ(d.btnSA->text(), "Set All");
    EXPECT_EQ(d.btnCA->text(), "Clear All");
    EXPECT_TRUE(d.mbc->isChecked());
    // With Barcode as the mirror source, the trigger frame stays disabled.
    EXPECT_FALSE(d.frameTSet->isEnabled());
    EXPECT_EQ(d.codes[BoxN]->text(), "N");
    EXPECT_EQ(d.codes[BoxM]->text(), "");
    EXPECT_EQ(d.codes[BoxS]->maxLength(), 3);
    EXPECT_TRUE(d.checks[BoxS]->isChecked());
    EXPECT_FALSE(d.checks[BoxA]->isChecked());
    // With no trigger text stored, the display shows 24 question marks.
    EXPECT_EQ(d.labDispStr->text(), QString(24, '?'));
}

TEST_F(FieldSelectionDialogTest, TheTriggerControlsDriveTheSettingsAndOkStoresThem) {
    FieldSelectionDialog d(settings_);
    d.show();
    QTest::mouseClick(d.mpName, Qt::LeftButton);
    EXPECT_EQ(settings_.source, MirrorSource::ProgramName);
    EXPECT_TRUE(d.frameTSet->isEnabled());
    QTest::mouseClick(d.optAlnL, Qt::LeftButton);
    QTest::keyClicks(d.mSpec, "MIR");
    d.posScroll->setValue(5);
    // After "MIR" is typed at position 5, the display is 12 characters long, with MIR in places 5
    // to 7.
    EXPECT_EQ(d.labDispStr->text(), "????MIR?????");
    EXPECT_EQ(d.posDispLeft->text(), "5 From Left");
    EXPECT_TRUE(d.posDispLeft->isVisibleTo(&d));
    EXPECT_FALSE(d.posDispRight->isVisibleTo(&d));
    // The settings object is updated as the controls change, before OK, so MirrorTriggered already
    // matches.
    EXPECT_EQ(settings_.MirrorTriggered("PANEMIRROR", ""), 1);

    QTest::mouseClick(d.optAlnR, Qt::LeftButton);
    // Right alignment counts from the other end: MIR's last character is place 7 of 12, and 12 − 7
    // + 1 = 6.
    EXPECT_EQ(d.posDispRight->text(), "6 From Right");
    QTest::mouseClick(d.btnSA, Qt::LeftButton);
    EXPECT_TRUE(settings_.checks[BoxR]);
    QTest::keyClicks(d.codes[BoxM], "m");
    Shot(d, "field-selection-dialog");

    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    // The "m" typed into M's box is stored as "M".
    EXPECT_EQ(ReadIni("Barcode", "FieldCode_SFM"), "M");
    EXPECT_EQ(ReadIni("Barcode", "PNameMirrorText"), "MIR");
    // The first '1' in the stored AutoSelSetting string is its last character.
    EXPECT_EQ(ReadIni("Barcode", "AutoSelSetting").find('1'),
              ReadIni("Barcode", "AutoSelSetting").size() - 1);
}

TEST_F(FieldSelectionDialogTest, TheBarcodingFrameHasItsControls) {
    ControllerLink link;
    ScriptedPrompts prompts;
    Station station(link, prompts);
    StationSetupHost host(station);
    SetupPages setup(host);
    SystemPage page(setup, station);
    page.resize(760, 480);
    page.findChild<QTabWidget*>("System")->setCurrentIndex(SystemPage::Computer);
    auto* frame = page.findChild<QGroupBox*>("FrameBarcode");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(page.barcodeEnable->text(), "Enable");
    EXPECT_EQ(page.barcodeAutoStart->text(), "Auto Start");
    EXPECT_EQ(page.barcodeSettings->text(), "Settings");
    EXPECT_EQ(page.barcodeEnable->parentWidget(), frame);
    auto* reader = frame->findChild<QComboBox*>("BCReader");
    ASSERT_NE(reader, nullptr);
    // The reader combo starts on Serial.
    EXPECT_EQ(reader->currentText(), "Serial"); // a keyboard scanner only when chosen
    // Choosing entry 1 at once stores "Keyboard" in the ini and switches the station's reader
    // kind.
    emit reader->activated(1);
    EXPECT_EQ(ReadIni("Barcode", "Reader"), "Keyboard");
    EXPECT_EQ(station.Barcode().Kind(), ReaderKind::Keyboard);
    // Barcoding is not enabled, so the keyboard reader is not listening.
    EXPECT_FALSE(station.Barcode().KeyboardActive()); // not enabled
    page.show();
    Shot(page, "system-computer-page");
}

} // namespace kvn::test
