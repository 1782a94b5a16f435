// A keyboard scanner against the serial reader: the bytes decoded from a printed label,
// typed as a scanner types them, end in the same run-list entry as the same bytes from a
// serial port, and never reach the focused cell; typed by hand they reach the cell.
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "../LabelTool.h"
#include "../PtyReader.h"
#include "UiApp.h"
#include "barcode/BarcodeStation.h"
#include "station/StationFixture.h"
#include "ui/barcode/KeyboardWedgeFilter.h"

namespace kvn::test {

class KeyboardScanTest : public StationFixture {
  protected:
    static void SetUpTestSuite() { UiApp(); }

    void SetUp() override {
        StationFixture::SetUp();
        WriteIni("Barcode", "Port", "3");
        WriteReaderSettings(pty_.Device());
        WriteIni("Barcode", "FieldCode_SFS", "S");
        WriteIni("Barcode", "FieldCode_SFN", "N");

        window_ = std::make_unique<QWidget>();
        cell_ = new QLineEdit(window_.get());
        (new QVBoxLayout(window_.get()))->addWidget(cell_);
        new KeyboardWedgeFilter(station_->Barcode(), window_.get());
    }
    void TearDown() override {
        station_->Barcode().SetEnable(false);
        window_.reset();
        StationFixture::TearDown();
    }

    // The station's window active, the cell with the focus.
    void Activate() {
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        cell_->setFocus();
    }

    // Key presses and releases for each byte, stampedMs apart by their time stamps, with
    // realMs of events running between them.
    void Type(const std::string& bytes, int stampedMs, int realMs) {
        for (unsigned char c : bytes) {
            stamp_ += stampedMs;
            const bool enter = c == '\r';
            const int key = enter ? int(Qt::Key_Return) : int(QChar(c).toUpper().unicode());
            const QString text = QString(QChar(c));
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            press.setTimestamp(stamp_);
            QApplication::sendEvent(cell_, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            release.setTimestamp(stamp_ + 1);
            QApplication::sendEvent(cell_, &release);
            RunFor(realMs);
        }
    }

    bool RunUntil(const std::function<bool()>& cond, int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        return cond();
    }
    void RunFor(int ms) {
        RunUntil([] { return false; }, ms);
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> cells;
        for (int col = ColPath; col <= ColThick; ++col)
            cells.push_back(station_->List().Cells().Text(row, col));
        return cells;
    }

    PtyReader pty_;
    std::unique_ptr<QWidget> window_;
    QLineEdit* cell_ = nullptr;
    unsigned long stamp_ = 100000;
};

TEST_F(KeyboardScanTest, AScanIsTheSameLabelAsFromThePortAndTypingStaysTyping) {
    const std::string picture = scratch_->Dir() + "label.png";
    LabelTool("caret " + Programs() + "A.NC --field S --header-only --symbol png " + picture);
    const std::string bytes = DecodeSymbol(picture);
    ASSERT_EQ(bytes, "A.NC^US^X600^Y400^Z18!");

    LoadStation();
    pty_.Write(bytes);
    ASSERT_TRUE(RunUntil([&] { return Row(1)[ColField - 1] == "S"; }));
    const std::vector<std::string> fromPort = Row(1);
    EXPECT_EQ(fromPort[ColDescription - 1], "PANEL A.NC");

    station_->Barcode().SetReaderKind(ReaderKind::Keyboard);
    ASSERT_TRUE(station_->Barcode().KeyboardActive());
    EXPECT_FALSE(station_->Barcode().PortOpen());
    Activate();
    Type(bytes + "\r", 4, 0);
    ASSERT_TRUE(RunUntil([&] { return Row(2)[ColField - 1] == "S"; }));
    EXPECT_EQ(Row(2), fromPort);
    EXPECT_EQ(cell_->text(), "");

    RunFor(800); // the label's settling time
    Type(bytes + "\r", 140, 40);
    RunFor(800);
    EXPECT_EQ(cell_->text().toStdString(), bytes);
    EXPECT_EQ(Row(3)[ColProgram - 1], "");
}

TEST_F(KeyboardScanTest, ScansAreTypingWhileTheReaderIsSerial) {
    LoadStation();
    Activate();
    Type("%STOP%\r", 4, 0);
    RunFor(100); // nothing held back
    EXPECT_EQ(cell_->text(), "%STOP%");
}

} // namespace kvn::test
