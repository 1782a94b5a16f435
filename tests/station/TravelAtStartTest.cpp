// A program that leaves the machine's travel is caught at Start, before anything moves for
// it: the operator names it run or not. Each compilation reports its estimate in the log.
#include "station/StationFixture.h"

#include <string>
#include <vector>

#include "log/CompileStatusLog.h"
#include "runlist/RunList.h"

namespace kvn::test {
namespace {

class TravelAtStart : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        // X 0 to 6000 on field S ends beyond the demo's X travel of 5900.
        WriteProgram("RAIL.NC", "G71 X6000 Y300 Z18\n(RAIL)\nG85 X0 Y150 Z4 Q6000 T27\n");
        LoadStation();
    }
    void Entry(int row, const std::string& program) {
        SetRow(row, program, "S");
        station_->List().Cells().SetActive(row, ColProgram);
        station_->List().CellLeft();
        station_->List().Cells().SetActive(1, ColProgram);
    }
    int TravelQuestions() const {
        int n = 0;
        for (const auto& p : prompts_.Asked())
            n += p.text.find("leaves the machine's travel. Run anyway?") != std::string::npos;
        return n;
    }
};

TEST_F(TravelAtStart, OperatorDecidesWhetherAProgramBeyondTheTravelRuns) {
    Entry(1, "RAIL.NC");
    prompts_.Push(PromptAnswer::No);
    station_->Run().Start();
    ASSERT_EQ(TravelQuestions(), 1);
    EXPECT_EQ(prompts_.Asked().back().text,
              "RAIL.NC, line 3 (X 6310.0 beyond 5900.0), leaves the machine's travel. Run anyway?");
    EXPECT_FALSE(station_->Streaming().TimerActive()) << "No: nothing runs";
    const std::string& log = station_->Log().Text();
    EXPECT_NE(log.find("   WARNING: RAIL.NC line 3 leaves the travel of X"), std::string::npos)
        << log;
    EXPECT_NE(log.find("   Estimated cycle time: "), std::string::npos) << log;

    // The compiled file is current now: the question comes before the machine homes.
    prompts_.Push(PromptAnswer::Yes);
    station_->Run().Start();
    EXPECT_EQ(TravelQuestions(), 2);
    EXPECT_TRUE(station_->Streaming().TimerActive()) << "Yes: the run goes on";
}

TEST_F(TravelAtStart, TheQuestionNamesTheProgramLineAlsoWhenTheCompiledFileIsReused) {
    // Comments and a variable put the routed line at program line 6, far from its compiled
    // line; a station started afresh on the same home reuses the compiled file.
    WriteProgram("RAIL2.NC", "G71 X6000 Y300 Z18\n(RAIL)\n; a long rail\n!A=150\n"
                             "; the rail itself\nG85 X0 Y150 Z4 Q6000 T27\n");
    Entry(1, "RAIL2.NC");
    const std::string question =
        "RAIL2.NC, line 6 (X 6310.0 beyond 5900.0), leaves the machine's travel. Run anyway?";
    prompts_.Push(PromptAnswer::No);
    station_->Run().Start();
    ASSERT_EQ(TravelQuestions(), 1) << station_->Log().Text();
    EXPECT_EQ(prompts_.Asked().back().text, question) << "compiled at Start";
    ASSERT_TRUE(station_->Compiler().IsCompiledCurrent(Programs() + "RAIL2.NC", 3));

    station_.reset();
    link_ = std::make_unique<ControllerLink>();
    station_ = std::make_unique<Station>(*link_, prompts_);
    station_->SetPumpHook([this] { Pump(); });
    LoadStation();
    Entry(1, "RAIL2.NC");
    prompts_.Push(PromptAnswer::No);
    station_->Run().Start();
    ASSERT_EQ(TravelQuestions(), 2);
    EXPECT_EQ(prompts_.Asked().back().text, question) << "compiled file reused";
}

TEST_F(TravelAtStart, ProgramsInsideTheTravelAreNotQuestioned) {
    Entry(1, "A.NC");
    station_->Run().Start();
    EXPECT_EQ(TravelQuestions(), 0);
    EXPECT_TRUE(station_->Streaming().TimerActive());
}

} // namespace
} // namespace kvn::test
