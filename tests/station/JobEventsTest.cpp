// Entries as jobs: announced when they start and end, appended to the job history, and the
// progress of the running one, on a run against the virtual controller.
#include "StationFixture.h"

#include "history/JobHistory.h"
#include "platform/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace kvn::test {

namespace {

// Every jobStarted and jobEnded signal from the streaming part is recorded in order, so the tests
// can compare what was announced with what the history file holds.
class JobEvents : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        QObject::connect(&station_.get()->Streaming(), &RunStreaming::jobStarted,
                         [this](const JobRecord& j) { started_.push_back(j); });
        QObject::connect(&station_.get()->Streaming(), &RunStreaming::jobEnded,
                         [this](const JobRecord& j) { ended_.push_back(j); });
    }

    // Each row gets its program and its second field; the run then starts from row 1, and Start
    // must be enabled for that.
    void Entries(const std::vector<std::pair<std::string, std::string>>& rows) {
        LoadStation();
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            SetRow(r, rows[i].first, rows[i].second);
            station_->List().Cells().SetActive(r, ColProgram);
            station_->List().CellLeft();
        }
        station_->List().Cells().SetActive(1, ColProgram);
        ASSERT_TRUE(station_->Run().StartEnabled());
        station_->Run().Start();
        ASSERT_TRUE(station_->Streaming().TimerActive());
    }

    // A program of many drill strokes, so that a run of it lasts several ticks.
    void WriteLongProgram(const std::string& name, int holes) {
        // X steps by 4 per hole from 20 and Y cycles through seven values from 50 to 290, so 120
        // holes make well over 100 lines.
        std::string text = "G71 X600 Y400 Z18\n(LONG)\n";
        for (int i = 0; i < holes; ++i)
            text += "G81 X" + std::to_string(20 + i * 4) + " Y" +
                    std::to_string(50 + (i % 7) * 40) + " Z5 T1\n";
        WriteProgram(name, text);
    }

    JobHistoryRead History() const {
        // Reads the finished-job history file in the test home.
        return JobHistory(home_.string() + "/" + kJobHistoryFile).Read();
    }

    std::vector<JobRecord> started_, ended_;
};

} // namespace

TEST_F(JobEvents, AnEntrysStartIsOnDiskBeforeItsFirstLineAndAStartLeftOpenEndsInterrupted) {
    const JobHistory history(home_.string() + "/" + kJobHistoryFile);
    LoadStation();
    std::optional<std::string> openAtFirstLine;
    // The receiver sees each command sent to the virtual controller; at the first one carrying
    // P13= it takes a copy of the open-jobs file, which shows whether the start was written before
    // the entry's first line went out.
    link_->SetVirtualReceiver([&](const std::string& c) {
        // The entry's parameters are the first of its lines in the rotary buffer.
        if (!openAtFirstLine && c.find("P13=") != std::string::npos)
            openAtFirstLine = ReadWholeFile(history.OpenPath()).value_or("(none)");
    });
    SetRow(1, "A.NC", "S");
    station_->List().Cells().SetActive(1, ColProgram);
    station_->List().CellLeft();
    station_->Run().Start();
    // At most ten ticks are allowed for the start to be announced.
    for (int i = 0; i < 10 && started_.empty(); ++i)
        Tick();
    ASSERT_EQ(started_.size(), 1u);
    ASSERT_TRUE(openAtFirstLine);
    EXPECT_NE(openAtFirstLine->find(",A.NC,S,"), std::string::npos) << *openAtFirstLine;
    link_->SetVirtualReceiver(nullptr);

    // The station dies here: what it left on disk is the start alone.
    const std::string open = *ReadWholeFile(history.OpenPath());
    // To act out a station that died, the run is stopped, the finished history removed and the
    // open file restored to the copy taken at the first line.
    station_->Run().Stop();
    std::filesystem::remove(history.Path());
    std::ofstream(history.OpenPath(), std::ios::binary) << open;
    ended_.clear();
    // The start left open becomes an Interrupted end for row 1, both announced and appended; a
    // second call finds nothing open and adds no line.
    station_->Streaming().CloseJobsLeftOpen();
    ASSERT_EQ(ended_.size(), 1u) << "announced, for plant monitoring";
    EXPECT_EQ(ended_[0].end, JobEnd::Interrupted);
    EXPECT_EQ(ended_[0].detail, "The station ended");
    EXPECT_EQ(ended_[0].row, 1);
    const JobHistoryRead read = History();
    ASSERT_EQ(read.jobs.size(), 1u);
    EXPECT_EQ(read.jobs[0].program, "A.NC");
    EXPECT_EQ(read.jobs[0].end, JobEnd::Interrupted);
    station_->Streaming().CloseJobsLeftOpen();
    EXPECT_EQ(History().jobs.size(), 1u) << "once";
}

TEST_F(JobEvents, TwoEntriesRunOnceAppendTwoFinishedLines) {
    WriteProgram("B.NC", "G70 X24 Y16.5 Z0.75\n(PANEL B)\n");
    Entries({{"A.NC", "S"}, {"B.NC", "FA"}});
    station_->Run().SetRunOnce(true);
    // At most sixty ticks; with run once set, the timer stops after the last entry.
    for (int i = 0; i < 60 && station_->Streaming().TimerActive(); ++i)
        Tick();
    ASSERT_FALSE(station_->Streaming().TimerActive()) << "the run ends when nothing is left";

    ASSERT_EQ(started_.size(), 2u);
    EXPECT_EQ(started_[0].row, 1);
    EXPECT_EQ(started_[0].program, "A.NC");
    EXPECT_EQ(started_[0].field, 3);
    EXPECT_EQ(started_[0].end, JobEnd::Running);
    EXPECT_DOUBLE_EQ(started_[0].panelX, 600);
    EXPECT_DOUBLE_EQ(started_[0].panelZ, 18);
    EXPECT_EQ(started_[1].field, 10);
    // 16.5 is the Y of the G70 line that B.NC was written with.
    EXPECT_DOUBLE_EQ(started_[1].panelY, 16.5);

    ASSERT_EQ(ended_.size(), 2u);
    const JobHistoryRead history = History();
    EXPECT_EQ(history.skipped, 0);
    ASSERT_EQ(history.jobs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ended_[i].end, JobEnd::Finished);
        EXPECT_EQ(history.jobs[i].program, started_[i].program);
        EXPECT_EQ(history.jobs[i].end, JobEnd::Finished);
        // Each finished line has an end time no earlier than its start.
        EXPECT_GE(history.jobs[i].endSec, history.jobs[i].startSec);
    }
    EXPECT_FALSE(station_->Streaming().Progress().active);
}

TEST_F(JobEvents, NamesWithABackslashOrAQuoteRunAsTheFilesTheyName) {
    // The name is literal: "BACK\\SL" is one file in programs/, not SL in a folder BACK.
    const std::vector<std::string> names = {"BACK\\SL", "QU\"OTE"};
    // Both odd names get the same small program; the compiled files below keep the names
    // unchanged, and no BACK folder appears, so the backslash is not taken as a path separator.
    for (const std::string& n : names)
        WriteProgram(n, "G71 X600 Y400 Z18\n(ODD NAME)\nG81 X100 Y100 Z5 T1\n");
    Entries({{names[0], "S"}, {names[1], "T"}});
    station_->Run().SetRunOnce(true);
    for (int i = 0; i < 60 && station_->Streaming().TimerActive(); ++i)
        Tick();
    ASSERT_FALSE(station_->Streaming().TimerActive()) << station_->Log().Text();
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/BACK\\SL.CP3"));
    EXPECT_TRUE(fs::exists(home_ / "programs/CMP/QU\"OTE.CP5"));
    EXPECT_FALSE(fs::exists(home_ / "programs/BACK"));
    EXPECT_NE(station_->Log().Text().find("Compiling: BACK\\SL  For Field"), std::string::npos)
        << station_->Log().Text();
    const JobHistoryRead history = History();
    ASSERT_EQ(history.jobs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(history.jobs[i].program, names[i]);
        EXPECT_EQ(history.jobs[i].end, JobEnd::Finished);
    }
}

TEST_F(JobEvents, StopMidEntryAppendsStoppedWithTheLineReached) {
    WriteLongProgram("LONG", 120);
    Entries({{"LONG", "S"}});
    // After three ticks the 120-hole program is part way through, so progress shows a line inside
    // it and a percentage strictly between 0 and 100.
    Tick(3);
    const ProgressFigures running = station_->Streaming().Progress();
    ASSERT_TRUE(running.active);
    EXPECT_EQ(running.program, "LONG");
    EXPECT_GT(running.lines, 100);
    EXPECT_GT(running.line, 0);
    EXPECT_LT(running.line, running.lines);
    EXPECT_GT(running.percent, 0);
    EXPECT_LT(running.percent, 100);

    // Stop ends the entry at once; the line recorded is at least the line progress showed before
    // and still short of the last.
    station_->Run().Stop();
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].end, JobEnd::Stopped);
    EXPECT_GE(ended_[0].line, running.line);
    EXPECT_LT(ended_[0].line, running.lines);
    const JobHistoryRead history = History();
    ASSERT_EQ(history.jobs.size(), 1u);
    EXPECT_EQ(history.jobs[0].end, JobEnd::Stopped);
    EXPECT_EQ(history.jobs[0].line, ended_[0].line);
    EXPECT_FALSE(station_->Streaming().Progress().active);
}

// A run the controller lost ends its entry as interrupted, with the alarm, not as stopped.
TEST_F(JobEvents, AResetControllerEndsTheEntryAsInterruptedWithTheAlarm) {
    WriteLongProgram("LONG", 120);
    Entries({{"LONG", "S"}});
    Tick(2);
    // PowerOn resets the controller under the running program; after six message ticks the timer
    // is off and the entry has ended as Interrupted, with the reset named in its detail.
    Engine().PowerOn();
    for (int i = 0; i < 6; ++i)
        station_->Poll().MsgTick();
    ASSERT_FALSE(station_->Streaming().TimerActive());
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].end, JobEnd::Interrupted);
    EXPECT_NE(ended_[0].detail.find("The controller was reset"), std::string::npos)
        << ended_[0].detail;
    EXPECT_GT(ended_[0].line, 0);
    const JobHistoryRead history = History();
    ASSERT_EQ(history.jobs.size(), 1u);
    EXPECT_EQ(history.jobs[0].end, JobEnd::Interrupted);
    EXPECT_EQ(history.jobs[0].detail, ended_[0].detail);

    // The next Stop is the operator's again.
    ASSERT_TRUE(station_->Run().StartEnabled());
    // Starting again and stopping after two ticks gives an ordinary Stopped end with an empty
    // detail, so nothing of the reset carries over.
    station_->Run().Start();
    Tick(2);
    station_->Run().Stop();
    ASSERT_EQ(ended_.size(), 2u);
    EXPECT_EQ(ended_[1].end, JobEnd::Stopped);
    EXPECT_EQ(ended_[1].detail, "");
}

// Once the tail is out the buffer still holds up to fifty lines: the line shown keeps
// following them until the program is done.
TEST_F(JobEvents, ProgressFollowsTheLastLinesAfterTheTailWentOut) {
    // Sixty routed strokes of 100 mm at 6 m/min: about a second each.
    std::string text = "G71 X600 Y400 Z18\n(ROUTE)\nG88 X50 Y50 Z6 P5 T28 F6000 S18000\n";
    // Odd strokes go to X150 and even ones back to X50, 100 mm each, with Y rising by 1 per
    // stroke.
    for (int i = 1; i <= 60; ++i)
        text += "G1 X" + std::to_string(i % 2 ? 150 : 50) + " Y" + std::to_string(50 + i) + "\n";
    WriteProgram("ROUTE", text + "G40\n");
    Entries({{"ROUTE", "S"}});
    Tick();
    // Ticks until nothing more is streaming or waiting to load, that is until the tail has gone
    // out; past 100 ticks the test fails.
    for (int i = 0;
         station_->Streaming().State().Streaming || station_->Streaming().State().LoadRequest;
         ++i) {
        ASSERT_LT(i, 100);
        Tick();
    }
    const int atTail = station_->Streaming().Progress().line;
    const int lines = station_->Streaming().Progress().lines;
    // At that point progress must be more than five lines short of the end, so there is room to
    // see it move on.
    ASSERT_LT(atTail, lines - 5);
    bool seenBetween = false;
    // Up to 200 more ticks, stopping when the entry ends; meanwhile progress must show at least
    // one line strictly between the tail point and the total.
    for (int i = 0; i < 200 && ended_.empty(); ++i) {
        Tick();
        const int line = station_->Streaming().Progress().line;
        seenBetween = seenBetween || (line > atTail && line < lines);
    }
    EXPECT_TRUE(seenBetween);
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].end, JobEnd::Finished);
}

} // namespace kvn::test
