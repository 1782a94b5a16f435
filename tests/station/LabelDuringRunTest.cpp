// Labels read during a run, over a pseudo-terminal standing in for the reader: an entry a
// label adds is whole (path, program, field, header) and runs when its turn comes, or it is
// refused with a message and never reaches the run list.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include "StationFixture.h"
#include "barcode/BarcodeStation.h"
#include "barcode/PtyReader.h"

namespace kvn::test {

namespace {

class LabelDuringRun : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        WriteReaderSettings(pty_.Device());
        // As in the demo home: no field codes for the automatic choice.
        WriteProgram("D.NC", "G71 X500 Y300 Z19\n(PANEL D)\n");
        LoadStation();
        for (int row : {1, 2}) {
            SetRow(row, row == 1 ? "A.NC" : "B.NC", row == 1 ? "S" : "T");
            station_->List().Cells().SetActive(row, ColProgram);
            station_->List().CellLeft();
        }
        station_->List().Cells().SetActive(1, ColProgram);
        station_->Run().Start();
        ASSERT_TRUE(station_->Streaming().TimerActive());
        Tick();
        ASSERT_EQ(station_->List().RunRow(), 1);
    }
    void TearDown() override {
        station_->Barcode().SetEnable(false);
        StationFixture::TearDown();
    }

    // The event loop runs (the reader's poll among it) until cond holds or ms have passed.
    bool RunUntil(const std::function<bool()>& cond, int ms = 4000) {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return cond();
    }
    // The label is handled inside the poll that empties the reader's buffer: once the buffer
    // has filled and emptied again, the handling is over.
    void Read(const std::string& label) {
        pty_.Write(label);
        bool seen = false;
        ASSERT_TRUE(RunUntil([&] {
            seen = seen || !station_->Barcode().Buffer().empty();
            return seen && station_->Barcode().Buffer().empty();
        }));
    }
    std::string Cell(int row, int col) { return station_->List().Cells().Text(row, col); }
    bool Refused() const {
        for (const auto& p : prompts_.Asked())
            if (p.text.rfind("Label refused", 0) == 0) return true;
        return false;
    }

    PtyReader pty_;
};

} // namespace

TEST_F(LabelDuringRun, AValidLabelAddsAWholeEntryThatRunsInItsTurn) {
    Read("D.NC^US!");
    EXPECT_EQ(Cell(3, ColProgram), "D.NC");
    EXPECT_EQ(Cell(3, ColField), "S");
    EXPECT_EQ(Cell(3, ColDescription), "PANEL D");
    EXPECT_FALSE(Refused());
    ASSERT_GT(TickUntilLoadOf(3), 0) << station_->Log().Text();
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/D.NC.CP3"));
}

TEST_F(LabelDuringRun, ALabelOfRandomBytesAddsNoHalfEntry) {
    Read("D.NC^US!");
    ASSERT_EQ(Cell(3, ColProgram), "D.NC");
    // It holds no command and no name of its own: the record of the last label with a field
    // chosen automatically, which this home cannot choose.
    Read("x#Qz7\xB3k");
    EXPECT_EQ(Cell(4, ColProgram), "");
    EXPECT_EQ(Cell(4, ColField), "");
    EXPECT_TRUE(Refused());
    ASSERT_GT(TickUntilLoadOf(3), 0);
    ASSERT_GT(TickUntilLoadOf(1), 0) << "the run goes on round the list";
}

TEST_F(LabelDuringRun, ALabelForAProgramThatIsNotThereIsRefusedDuringARun) {
    const char* labels[] = {"NOSUCH.NC^US!", "%11NOSUCH.NC S", "%11SUB\\X S", "..^US!"};
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        const size_t asked = prompts_.Asked().size();
        Read(label);
        EXPECT_EQ(Cell(3, ColProgram), "");
        EXPECT_GT(prompts_.Asked().size(), asked) << "the operator hears why";
    }
    EXPECT_GT(TickUntilLoadOf(2), 0);
}

} // namespace kvn::test
