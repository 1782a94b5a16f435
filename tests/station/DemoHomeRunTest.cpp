// The demo home as shipped: its last run list runs from Start through every entry.
#include "StationFixture.h"

namespace kvn::test {

using DemoHomeRun = StationFixture;

TEST_F(DemoHomeRun, LastListRunsEveryEntry) {
    // The demo home is copied into the test home without programs/CMP, so the run starts with no
    // compiled files, and the station runs it over the virtual link.
    fs::remove_all(home_);
    fs::copy(KVN_DEMO_HOME, home_, fs::copy_options::recursive);
    fs::remove_all(home_ / "programs/CMP");
    SetAppDir(home_.string() + "/");
    WriteIni("Communications", "Link", "virtual");
    LoadStation();
    ASSERT_TRUE(station_->Run().StartEnabled()) << "0LastList holds runnable entries";
    EXPECT_EQ(station_->List().Cells().Text(2, ColProgram), "GABLE");
    int errors = 0;
    link_->SetErrorListener([&errors](int, const std::string&) { ++errors; });

    station_->List().Cells().SetActive(1, ColProgram);
    station_->Run().Start();
    ASSERT_TRUE(station_->Streaming().TimerActive());
    std::vector<int> loaded;
    // Each pass advances the controller 5 s and runs the three ticks; a row counts as newly loaded
    // when lines have streamed, more than one buffer opening went out in that pass, and it differs
    // from the last row recorded.
    for (int i = 0; i < 600 && loaded.size() < 4; ++i) {
        const int before = Count("close open rot");
        Engine().Advance(5000);
        station_->Poll().ClearStatusTick();
        station_->Streaming().StreamTick();
        station_->Poll().MsgTick();
        if (station_->Streaming().State().LineIndex > 0 && Count("close open rot") > before + 1 &&
            (loaded.empty() || loaded.back() != station_->Streaming().State().LoadedRow))
            loaded.push_back(station_->Streaming().State().LoadedRow);
    }
    // After rows 1, 2 and 3 the list starts over at row 1.
    EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(errors, 0) << "the controller accepts every line of the demo programs";
    EXPECT_TRUE(station_->Poll().MsgsVisible());
    station_->Run().Stop();
}

} // namespace kvn::test
