// The preview's station side: the active entry compiled first when stale (and only then),
// rows that cannot be shown refused with a message, and the running entry followed: the
// executing line and the head's position.
#include <QCoreApplication>

#include "station/StationFixture.h"
#include "toolpath/run/PreviewSession.h"

namespace kvn::test {

TEST(PreviewFollow, ExecutingLineAndHeadPosition) {
    struct Case {
        int lastTaken, pending, line;
    } lines[] = {{120, 50, 70}, {120, 0, 120}, {3, 9, 0}, {10, -1, 10}};
    for (const auto& c : lines)
        EXPECT_EQ(ExecutingLine(c.lastTaken, c.pending), c.line) << c.lastTaken << " " << c.pending;

    const auto head = HeadFromReport("15000 -2500 0\r", 10, 100);
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->x, 1500);
    EXPECT_DOUBLE_EQ(head->y, -25);
    EXPECT_FALSE(HeadFromReport("", 10, 10));
    EXPECT_FALSE(HeadFromReport("15000", 10, 10));
    EXPECT_FALSE(HeadFromReport("1 2 3", 0, 10));
}

class PreviewSessionTest : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        fs::copy(fs::path(KVN_DEMO_HOME) / "programs" / "GABLE", home_ / "programs" / "GABLE");
        LoadStation();
        SetRow(1, "GABLE", "S");
        station_->List().Cells().SetActive(1, ColProgram);
        station_->List().CellLeft(); // reads the header, enables Start
    }
    fs::path Compiled() const { return home_ / "programs" / "CMP" / "GABLE.CP3"; }
};

TEST_F(PreviewSessionTest, TheActiveEntryIsCompiledWhenStaleAndOnlyThen) {
    PreviewSession session(*station_);
    ASSERT_FALSE(fs::exists(Compiled()));
    ASSERT_TRUE(session.OpenActiveEntry());
    EXPECT_TRUE(fs::exists(Compiled()));
    EXPECT_NE(station_->Log().Text().find("Compiling: GABLE"), std::string::npos);
    EXPECT_EQ(session.Row(), 1);
    EXPECT_EQ(session.Scene().program, "GABLE");
    EXPECT_EQ(session.Scene().fieldCode, "S");
    EXPECT_GT(session.Scene().holes.size(), 10u);
    EXPECT_FALSE(session.Scene().panel.Empty());

    const auto written = fs::last_write_time(Compiled());
    const std::string log = station_->Log().Text();
    ASSERT_TRUE(session.OpenActiveEntry());
    EXPECT_EQ(fs::last_write_time(Compiled()), written);
    EXPECT_EQ(station_->Log().Text(), log) << "a current compiled file is not compiled again";
    EXPECT_TRUE(prompts_.Asked().empty());
}

TEST_F(PreviewSessionTest, ARowWithoutAnEntryIsRefusedWithAMessage) {
    PreviewSession session(*station_);
    station_->List().Cells().SetActive(2, ColProgram);
    EXPECT_FALSE(session.OpenActiveEntry());
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].title, "Preview");
    EXPECT_NE(prompts_.Asked()[0].text.find("No program"), std::string::npos);

    SetRow(2, "MISSING", "S");
    EXPECT_FALSE(session.OpenActiveEntry());
    EXPECT_NE(prompts_.Asked().back().text.find("not found"), std::string::npos);
}

TEST_F(PreviewSessionTest, TheRunningEntryShowsItsLineAndTheHead) {
    PreviewSession session(*station_);
    ASSERT_TRUE(session.OpenActiveEntry());
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), 0) << "nothing runs yet";
    EXPECT_FALSE(session.Head());

    station_->Run().Start();
    ASSERT_TRUE(station_->Streaming().TimerActive());
    for (int i = 0; i < 60 && session.DoneLine() == 0; ++i) {
        Tick();
        session.RunTick();
    }
    ASSERT_EQ(station_->Streaming().State().LoadedRow, 1);
    EXPECT_GT(session.DoneLine(), 0);
    EXPECT_LE(session.DoneLine(), station_->Streaming().State().LineIndex);
    ASSERT_TRUE(session.Head());
    // The head is on the table, not at the origin the report starts from.
    EXPECT_GT(session.Head()->x, station_->Setup().Limits().NegLim[0]);
    EXPECT_LT(session.Head()->x, station_->Setup().Limits().PosLim[0]);

    station_->Run().Stop();
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), 0);
    EXPECT_FALSE(session.Head());
}

} // namespace kvn::test
