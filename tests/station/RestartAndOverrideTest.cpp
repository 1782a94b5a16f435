// The operator's feed-rate override during a run, and the restart of an entry after a broken
// tool, on runs against the virtual controller.
#include "StationFixture.h"

#include "history/JobHistory.h"
#include "station/EntryOperations.h"

#include <cmath>
#include <set>

namespace kvn::test {

namespace {

class RestartAndOverride : public StationFixture {
  protected:
    // Holes, then two routed contours.
    void WriteMixedProgram() {
        WriteProgram("MIX.NC", "G71 X600 Y400 Z18\n(MIX)\n"
                               "G81 X50 Y50 Z10 T1\nG81 X150 Y50 Z10 T1\nG81 X250 Y50 Z10 T1\n"
                               "G88 X100 Y100 Z6 T28 F3000 S18\n"
                               "G1 X300 Y100\nG1 X300 Y300\nG1 X100 Y300\n"
                               "G88 X400 Y100 Z6 T28 F3000 S18\n"
                               "G1 X500 Y100\nG1 X500 Y300\n");
    }

    // One entry on field S, active, compiled; its compiled lines.
    std::vector<std::string> OneEntry(const std::string& program) {
        LoadStation();
        SetRow(1, program, "S");
        station_->List().Cells().SetActive(1, ColProgram);
        station_->List().CellLeft();
        const std::string source = Programs() + program;
        EXPECT_TRUE(station_->Compiler().CompileProgram(source, 3));
        return station_->Compiler().LoadCompiled(source, 3).value_or(std::vector<std::string>{});
    }

    // The controller's override as it answers "%".
    int ControllerOverride() {
        return static_cast<int>(std::lround(std::stod(Engine().Command("%"))));
    }

    std::vector<std::string> received_;
};

// The compiled lines the controller received in order, from the first program line of the
// load to its tail: commands that are no line of the file (buffer handling, the poll, the
// parameters) are left out.
std::vector<std::string> ProgramLinesReceived(const std::vector<std::string>& received,
                                              const std::vector<std::string>& compiled) {
    const std::set<std::string> lines(compiled.begin() + 1, compiled.end());
    std::vector<std::string> out;
    for (const std::string& c : received)
        if (lines.count(c) && c != "-END-") out.push_back(c);
    return out;
}

} // namespace

TEST_F(RestartAndOverride, TheOverrideChangesTheVirtualFeedWithinItsLimitsAndStartResetsIt) {
    // One long straight cut at 10 mm/s: 60 s of constant feed.
    WriteProgram("LONG.NC", "G71 X800 Y400 Z18\n(LONG)\nG88 X0 Y100 Z6 T28 F600 S18\n"
                            "G1 X600 Y100\n");
    OneEntry("LONG.NC");
    EXPECT_FALSE(station_->Run().StepFeedOverride(-1)) << "no run, nothing sent";
    EXPECT_FALSE(Sent("&1%90"));
    station_->Run().Start();
    ASSERT_TRUE(station_->Streaming().TimerActive());

    // F600 is 10 mm/s: 50 counts of X in half a second at 10 counts per mm.
    constexpr double kCutPerHalfSecond = 50;
    bool cutting = false;
    for (int i = 0; i < 120 && !cutting; ++i) {
        Tick();
        for (int k = 0; k < 4 && !cutting; ++k) {
            const double a = Engine().Motor(1).pos;
            Engine().Advance(500);
            cutting = std::fabs(Engine().Motor(1).pos - a - kCutPerHalfSecond) < 1e-6;
        }
    }
    ASSERT_TRUE(cutting) << "the cut never ran at its feed";

    struct Step {
        int steps;
        int percent; // what the station sends and the controller then runs at
    };
    for (const Step& s : {Step{-5, 50}, Step{+10, 150}, Step{-20, 10}}) {
        SCOPED_TRACE(s.percent);
        ASSERT_TRUE(station_->Run().StepFeedOverride(s.steps));
        EXPECT_TRUE(Sent("&1%" + std::to_string(s.percent)));
        EXPECT_EQ(station_->Run().FeedOverride(), s.percent);
        EXPECT_EQ(ControllerOverride(), s.percent);
        EXPECT_EQ(station_->Streaming().Progress().feedOverride, s.percent);
        const double before = Engine().Motor(1).pos;
        Engine().Advance(500);
        EXPECT_NEAR(Engine().Motor(1).pos - before, kCutPerHalfSecond * s.percent / 100.0, 1e-6);
    }
    EXPECT_FALSE(station_->Run().StepFeedOverride(-1)) << "10 % is the floor";

    // The limits of KVN.INI.
    WriteIni("Preferences", "FeedOverrideMin", "40");
    ASSERT_TRUE(station_->Run().StepFeedOverride(+1));
    EXPECT_EQ(station_->Run().FeedOverride(), 40) << "from below the floor, up to it";
    EXPECT_FALSE(station_->Run().StepFeedOverride(-1));

    station_->Run().Stop();
    const size_t afterStop = sent_.size();
    EXPECT_FALSE(station_->Run().StepFeedOverride(+1));
    for (const std::string& c : SentSince(afterStop))
        EXPECT_EQ(c.find('%'), std::string::npos) << "sent after Stop: " << c;

    const size_t mark = sent_.size();
    station_->Run().Start();
    ASSERT_TRUE(station_->Streaming().TimerActive());
    EXPECT_NE(Find("&1%100", static_cast<int>(mark)), -1);
    EXPECT_EQ(station_->Run().FeedOverride(), 100);
    EXPECT_EQ(ControllerOverride(), 100);
    EXPECT_EQ(station_->Streaming().Progress().feedOverride, 100);
}

TEST_F(RestartAndOverride, ARestartSendsTheStartUpThenExactlyTheLinesFromItsOperation) {
    WriteMixedProgram();
    const std::vector<std::string> compiled = OneEntry("MIX.NC");
    const std::vector<EntryOperation> ops =
        ListOperations(compiled, station_->Compiler().Machine(), 3);
    // The second hole block, and the second contour.
    std::vector<size_t> chosen;
    for (const char* kind : {"drilling", "contour"}) {
        int seen = 0;
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i].kind == kind && ++seen == 2) chosen.push_back(i);
    }
    ASSERT_EQ(chosen.size(), 2u) << "the program compiles to at least two of each";
    // What the controller receives until the entry ends (a one-entry list then loads it
    // again, whole).
    bool ended = false;
    QObject::connect(&station_->Streaming(), &RunStreaming::jobEnded,
                     [&ended](const JobRecord&) { ended = true; });
    link_->SetVirtualReceiver([&](const std::string& c) {
        if (!ended) received_.push_back(c);
    });

    for (size_t index : chosen) {
        const EntryOperation& op = ops[index];
        SCOPED_TRACE(op.kind);
        received_.clear();
        ended = false;
        std::filesystem::remove(home_ / kJobHistoryFile);
        station_->List().Cells().SetActive(1, ColProgram);
        prompts_.Push(PromptAnswer::Yes);
        ASSERT_TRUE(station_->Run().RestartAt(op.line));
        const std::string question = prompts_.Asked().back().text;
        EXPECT_NE(question.find("Skipped: " + std::to_string(index) + " operation"),
                  std::string::npos)
            << question;
        EXPECT_NE(question.find("lines " + std::to_string(op.line) + " to"), std::string::npos);
        for (int i = 0; i < 200 && !ended; ++i)
            Tick();
        ASSERT_TRUE(ended);
        station_->Run().Stop();

        // What goes ahead of the operation is the start-up: the lines that move nothing.
        std::vector<std::string> expected;
        for (int i = 1; i < op.line; ++i)
            if (!IsMotionLine(compiled[static_cast<size_t>(i)]))
                expected.push_back(compiled[static_cast<size_t>(i)]);
        EXPECT_GE(expected.size(), 2u) << "the set point and the speeds";
        for (size_t i = static_cast<size_t>(op.line); compiled[i] != "-END-"; ++i)
            expected.push_back(compiled[i]);
        EXPECT_EQ(ProgramLinesReceived(received_, compiled), expected);

        const JobHistoryRead history = JobHistory((home_ / kJobHistoryFile).string()).Read();
        ASSERT_GE(history.jobs.size(), 1u);
        EXPECT_EQ(history.jobs[0].end, JobEnd::Finished);
        EXPECT_EQ(history.jobs[0].detail, "resumed at line " + std::to_string(op.line));
    }
}

TEST_F(RestartAndOverride, APointInsideAContourOrARunThatIsOnIsRefused) {
    WriteMixedProgram();
    const std::vector<std::string> compiled = OneEntry("MIX.NC");
    const std::vector<EntryOperation> ops =
        ListOperations(compiled, station_->Compiler().Machine(), 3);
    const auto contour = std::find_if(ops.begin(), ops.end(), [](const EntryOperation& op) {
        return op.kind == "contour" && op.lastLine > op.line;
    });
    ASSERT_NE(contour, ops.end());
    prompts_.SetDefault(PromptAnswer::Yes);
    const size_t before = sent_.size();
    EXPECT_FALSE(station_->Run().RestartAt(contour->line + 1));
    EXPECT_FALSE(station_->Streaming().TimerActive());
    EXPECT_NE(prompts_.Asked().back().text.find("inside the contour that starts at line " +
                                                std::to_string(contour->line)),
              std::string::npos)
        << prompts_.Asked().back().text;
    for (const std::string& c : SentSince(before))
        EXPECT_NE(c, "&1%100") << "nothing of a Start went out";

    station_->Run().Start();
    ASSERT_TRUE(station_->Streaming().TimerActive());
    EXPECT_FALSE(station_->Run().RestartAt(contour->line));
    EXPECT_NE(prompts_.Asked().back().text.find("stop the run first"), std::string::npos);
}

} // namespace kvn::test
