// The reader on a serial device (a pseudo-terminal here) driving a station over the virtual
// controller: labels joined across bursts, labels close together, a label arriving while
// another is handled, compressed labels, a start label, and the port messages.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include "LabelTool.h"
#include "PtyReader.h"
#include "barcode/BarcodeStation.h"
#include "barcode/LabelCompression.h"
#include "station/StationFixture.h"

namespace kvn::test {

// Each test's station reads its labels from a pseudo-terminal, with port 3 written and field codes
// S and N, so the labels' field letters map to those fields.
class BarcodeReaderTest : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        WriteIni("Barcode", "Port", "3");
        WriteReaderSettings(pty_.Device());
        WriteIni("Barcode", "FieldCode_SFS", "S");
        WriteIni("Barcode", "FieldCode_SFN", "N");
    }
    void TearDown() override {
        // The reader is disabled before the base teardown, so its port and poll are stopped before
        // the station they drive goes away.
        station_->Barcode().SetEnable(false);
        StationFixture::TearDown();
    }

    BarcodeStation& Reader() { return station_->Barcode(); }

    // Runs the event loop (the reader's poll among it) until cond holds or ms have passed.
    bool RunUntil(const std::function<bool()>& cond, int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        // cond is checked once more after the loop, so a condition that is met during the last
        // pass still reports true.
        return cond();
    }
    void RunFor(int ms) {
        // The condition never holds, so events always run for the full ms.
        RunUntil([] { return false; }, ms);
    }
    std::string Cell(int row, int col) { return station_->List().Cells().Text(row, col); }

    PtyReader pty_;
};

TEST_F(BarcodeReaderTest, StartUpOpensTheConfiguredDevice) {
    LoadStation();
    EXPECT_TRUE(Reader().Enable());
    EXPECT_TRUE(Reader().PortOpen());
    EXPECT_TRUE(Reader().TimerActive());
    // A successful start-up stores Enabled as "1".
    EXPECT_EQ(ReadIni("Barcode", "Enabled"), "1");
    EXPECT_TRUE(prompts_.Asked().empty());
}

TEST_F(BarcodeReaderTest, OnlyTheDeviceAndEnabledSetOpensAt9600_8N1) {
    // The first-use recipe: no line settings written at all.
    for (const char* key : {"Port", "BaudRate", "Parity", "Bits", "StopBits", "HandShake"})
        WriteIni("Barcode", key, "");
    // With every line key empty, the settings fall back to 9600 baud, no parity, 8 bits and 1 stop
    // bit.
    EXPECT_EQ(ReadReaderSettings().lineSettings, "9600,N,8,1");
    LoadStation();
    ASSERT_TRUE(prompts_.Asked().empty()) << prompts_.Asked().front().text;
    EXPECT_TRUE(Reader().PortOpen());
    pty_.Write("%11A.NC S V1");
    EXPECT_TRUE(RunUntil([&] { return Cell(1, ColProgram) == "A.NC"; }));
    // Keys that are written still win.
    WriteIni("Barcode", "BaudRate", "19200");
    WriteIni("Barcode", "Parity", "Even");
    // Written keys override the defaults, and "Even" is shortened to "E".
    EXPECT_EQ(ReadReaderSettings().lineSettings, "19200,E,8,1");
}

TEST_F(BarcodeReaderTest, ALabelInBurstsIsOneLabel) {
    LoadStation();
    pty_.Write("%11A.");
    // The label is written in three parts with pauses between them, and it must still yield a
    // single entry; row 2 stays empty 400 ms later.
    RunFor(60);
    pty_.Write("NC S");
    RunFor(60);
    pty_.Write(" V1");
    ASSERT_TRUE(RunUntil([&] { return Cell(1, ColField) == "S"; }));
    EXPECT_EQ(Cell(1, ColProgram), "A.NC");
    // The path column holds the programs folder, and the name stays in the program column.
    EXPECT_EQ(Cell(1, ColPath), Programs());
    EXPECT_EQ(Cell(1, ColDescription), "PANEL A.NC"); // the poll loaded the entry
    RunFor(400);
    EXPECT_EQ(Cell(2, ColProgram), "");
}

TEST_F(BarcodeReaderTest, LabelsCloseTogetherAreJoinedAndHandledOnce) {
    LoadStation();
    const size_t before = sent_.size();
    pty_.Write("%STOP%");
    RunFor(30);
    pty_.Write("%STOP%");
    RunFor(600);
    // Two labels arriving 30 ms apart are read as "%STOP%%STOP%", which is not a command, so no
    // stop is sent.
    for (const std::string& c : SentSince(before))
        EXPECT_NE(c, "ENA PLC 5"); // "%STOP%%STOP%" is no command

    // Stops are counted first, so the lone label must add exactly one.
    const int stops = Count("ENA PLC 5");
    pty_.Write("%STOP%");
    RunFor(500);
    EXPECT_EQ(Count("ENA PLC 5"), stops + 1); // alone it stops, on the poll after it
}

TEST_F(BarcodeReaderTest, ALabelArrivingWhileAnotherIsHandledIsReadNext) {
    LoadStation();
    pty_.Write("%22600 400 18");
    ASSERT_TRUE(RunUntil([&] { return Reader().Labels().SectionsSeen() == "2"; }));
    int pumps = 0;
    // The third event pump happens while the completing section is handled; the field card written
    // then must be read as the next label, and row 1 still gets B.NC.
    onPump_ = [&] {
        if (++pumps == 3) pty_.Write("*T*"); // during the pause after the completing section
    };
    pty_.Write("%12B.NC P");
    ASSERT_TRUE(RunUntil([&] { return Reader().Labels().FieldOverride() == "T"; }));
    EXPECT_EQ(Cell(1, ColProgram), "B.NC");
}

TEST_F(BarcodeReaderTest, CompressedLabelsAreCheckedAndExpanded) {
    LoadStation();
    std::string bad = CompressLabel("C.NC^US!");
    // Byte 8 is the first check digit; it is switched between '1' and '2', so it always differs
    // from the correct one.
    bad[8] = bad[8] == '1' ? '2' : '1';
    pty_.Write(bad);
    ASSERT_TRUE(RunUntil([&] { return !prompts_.Asked().empty(); }));
    EXPECT_EQ(prompts_.Asked()[0].text, "Label Data Dammaged");
    EXPECT_EQ(Cell(1, ColProgram), "");

    // A good label sent after the refused one still fills row 1, which shows that the damaged one
    // left nothing behind.
    pty_.Write(CompressLabel("C.NC^US!")); // byte 241 and the data arrive unchanged
    ASSERT_TRUE(RunUntil([&] { return Cell(1, ColField) == "S"; }));
    EXPECT_EQ(Cell(1, ColProgram), "C.NC");
}

TEST_F(BarcodeReaderTest, AStartLabelRunsTheListOnTheNextPoll) {
    LoadStation();
    pty_.Write("A.NC^US!");
    ASSERT_TRUE(RunUntil([&] { return Cell(1, ColField) == "S"; }));
    pty_.Write("%START%");
    // The run has started once the streaming timer is active; the start may take longer than the
    // default wait.
    ASSERT_TRUE(RunUntil([&] { return station_->Streaming().TimerActive(); }, 5000));
    EXPECT_EQ(Reader().Pending(), PendingAction::None);
    EXPECT_TRUE(Sent("&1B900R") || Sent("&1%100"));
}

TEST_F(BarcodeReaderTest, AMissingPortIsReportedAndTheReaderStaysOff) {
    WriteIni("Barcode", "Enabled", "0");
    WriteIni("Barcode", "Device", "");
    WriteIni("Barcode", "Port", "77"); // /dev/ttyS76
    LoadStation();
    EXPECT_FALSE(Reader().PortOpen());
    Reader().SetEnable(true);
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].text, "Port number 77 is unavailable.");
    EXPECT_EQ(prompts_.Asked()[0].title, "");
    // The wish to enable is kept, but the inactive timer shows that no polling runs, and the
    // stored Enabled stays "0".
    EXPECT_TRUE(Reader().Enable());
    EXPECT_FALSE(Reader().TimerActive());
    EXPECT_EQ(ReadIni("Barcode", "Enabled"), "0");

    // A bad parity gives a second, different prompt: titled "Serial Port Setting" and opening with
    // "Reported error." rather than the missing-port text with no title.
    WriteIni("Barcode", "Parity", "X");
    Reader().SetEnable(true);
    ASSERT_EQ(prompts_.Asked().size(), 2u);
    EXPECT_EQ(prompts_.Asked()[1].title, "Serial Port Setting");
    EXPECT_EQ(prompts_.Asked()[1].text.rfind("Reported error.\n", 0), 0u);

    // Disabling raises no prompt and leaves Enabled at "0".
    Reader().SetEnable(false);
    EXPECT_EQ(prompts_.Asked().size(), 2u);
    EXPECT_EQ(ReadIni("Barcode", "Enabled"), "0");
}

TEST_F(BarcodeReaderTest, APendingStartWaitsForTheReaderToBeEnabledAgain) {
    LoadStation();
    // A Start set while the reader is off stays pending for 300 ms; only after it is enabled again
    // does a poll carry out the Start and clear it.
    Reader().Labels().SetPending(PendingAction::Start);
    Reader().SetEnable(false);
    RunFor(300);
    EXPECT_EQ(Reader().Pending(), PendingAction::Start);
    Reader().SetEnable(true);
    ASSERT_TRUE(RunUntil([&] { return Reader().Pending() == PendingAction::None; }));
}

} // namespace kvn::test

namespace kvn::test {

TEST_F(BarcodeReaderTest, LabelsFromTheLabelToolFillTheListAndStartIt) {
    LoadStation();
    pty_.Write(LabelTool("caret " + Programs() + "A.NC --field S --header-only"));
    ASSERT_TRUE(RunUntil([&] { return Cell(1, ColField) == "S"; }));
    EXPECT_EQ(Cell(1, ColProgram), "A.NC");

    // A label that names "../x" is refused with a message quoting the name; nothing is created
    // outside the home folder and row 2 stays empty.
    pty_.Write(LabelTool("caret " + Programs() + "B.NC --name ../x"));
    ASSERT_TRUE(RunUntil([&] { return !prompts_.Asked().empty(); }));
    EXPECT_NE(prompts_.Asked()[0].text.find("\"../x\""), std::string::npos);
    EXPECT_FALSE(fs::exists(home_ / "x"));
    EXPECT_EQ(Cell(2, ColProgram), "");

    // A field card followed by a sections label puts field N on the next entry, C.NC in row 2.
    pty_.Write(LabelTool("card N"));
    RunFor(400);
    pty_.Write(LabelTool("sections C.NC"));
    ASSERT_TRUE(RunUntil([&] { return Cell(2, ColField) == "N"; }));
    EXPECT_EQ(Cell(2, ColProgram), "C.NC");

    pty_.Write(LabelTool("command start"));
    ASSERT_TRUE(RunUntil([&] { return station_->Streaming().TimerActive(); }, 5000));
}

} // namespace kvn::test
