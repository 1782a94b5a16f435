// The preview's station side: rows that cannot be shown refused with a message (nothing
// compiled while a compilation runs), the active entry compiled first when stale (and only
// then), and the running entry followed from the station's progress: the lines done and the
// head at the axis of the tool the executing line runs with, only for the row shown.
#include <QCoreApplication>

#include <fstream>
#include <functional>

#include "machine/MachineSetup.h"
#include "preview/PreviewHost.h"
#include "preview/PreviewSession.h"
#include "preview/StationPreviewHost.h"
#include "station/StationFixture.h"

namespace kvn::test {

TEST(PreviewFollow, HeadFromThePositionReport) {
    const auto head = HeadFromReport("15000 -2500 0\r", 10, 100);
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->x, 1500);
    EXPECT_DOUBLE_EQ(head->y, -25);
    EXPECT_FALSE(HeadFromReport("", 10, 10));
    EXPECT_FALSE(HeadFromReport("15000", 10, 10));
    EXPECT_FALSE(HeadFromReport("1 2 3", 0, 10));
}

// A station reduced to what the preview asks of it.
class FakeHost : public PreviewHost {
  public:
    FakeHost() {
        machine.tools = ToolTable(5);
        machine.tools[1] = {kBlindDrill, 100, 0, 0, 8};
        machine.tools[2] = {kVerticalRouter, 10, 20, 0, 12};
        machine.limits.NegLim[0] = -400, machine.limits.NegLim[1] = -10;
        machine.limits.PosLim[0] = 5900, machine.limits.PosLim[1] = 3200;
    }
    PreviewEntry ActiveEntry() const override { return entry; }
    bool Compiling() const override { return compiling; }
    void CompileIfNeeded(const std::string&, int) override { ++compiles; }
    std::optional<CompiledLineBlock> LoadCompiled(const std::string&, int) override {
        if (!compiled) return std::nullopt;
        return CompiledLineBlock(*compiled);
    }
    const MachineSetup& Machine() const override { return machine; }
    std::optional<PreviewRun> Running() const override { return running; }
    std::string PositionReport() override {
        ++reports;
        return report;
    }
    double Resolution(int axis) const override { return axis == 0 ? 10 : 100; }
    void Message(const std::string& text, const std::string& title) override {
        messages.push_back(title + ": " + text);
    }

    PreviewEntry entry;
    bool compiling = false;
    std::optional<std::vector<std::string>> compiled = std::vector<std::string>{
        "",
        "P1= 1 M1",
        "G81U-113.0X100.0Y200.0Z-75.0A1",        // 2: drill, tool 1
        "G88U-133.0X0.0Y0.0Z-102.0R6F6000S18A2", // 3: router, tool 2
        "G01X100.0Y0.0Z-102.0",                  // 4
        "-END-",
    };
    MachineSetup machine;
    std::optional<PreviewRun> running;
    std::string report = "15000 -2500 0\r";
    int compiles = 0, reports = 0;
    std::vector<std::string> messages;
};

class PreviewSessionFake : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path program = scratch_.Path() / "PANEL";
        std::ofstream(program) << "G71 X600 Y400 Z18\n";
        host_.entry = {1, true, program.string(), 3};
    }
    ScratchDir scratch_{"kvn_preview_fake"};
    FakeHost host_;
};

TEST_F(PreviewSessionFake, RowsThatCannotBeShownAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(FakeHost&)> arrange;
        const char* message;
    } cases[] = {
        {"no entry", [](FakeHost& h) { h.entry.valid = false; }, "No program and field"},
        {"program gone", [](FakeHost& h) { h.entry.source += "X"; }, "Program not found: "},
        {"compiling", [](FakeHost& h) { h.compiling = true; }, "A compilation is running"},
        {"no compiled file", [](FakeHost& h) { h.compiled.reset(); },
         "No compiled file for PANEL."},
    };
    for (const auto& c : cases) {
        FakeHost host = host_;
        c.arrange(host);
        PreviewSession session(host);
        EXPECT_FALSE(session.OpenActiveEntry()) << c.what;
        ASSERT_EQ(host.messages.size(), 1u) << c.what;
        EXPECT_EQ(host.messages[0].rfind(std::string("Preview: ") + c.message, 0), 0u)
            << c.what << ": " << host.messages[0];
        EXPECT_EQ(session.Row(), 0) << c.what;
    }
    // A compilation that runs is not started again under it.
    FakeHost host = host_;
    host.compiling = true;
    PreviewSession session(host);
    session.OpenActiveEntry();
    EXPECT_EQ(host.compiles, 0);
}

TEST_F(PreviewSessionFake, FollowsTheRunningEntryOnlyOnTheRowItShows) {
    PreviewSession session(host_);
    int changes = 0;
    QObject::connect(&session, &PreviewSession::runStateChanged, [&] { ++changes; });
    ASSERT_TRUE(session.OpenActiveEntry());
    EXPECT_EQ(host_.compiles, 1);
    EXPECT_EQ(host_.reports, 0) << "nothing runs: the controller is not asked";

    host_.running = PreviewRun{2, 3, 2}; // another row runs
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), 0);
    EXPECT_FALSE(session.Head());
    EXPECT_EQ(host_.reports, 0);
    EXPECT_EQ(changes, 0);

    // Line 3 changes to the router: the head is drawn at the router's axis, not the drill's.
    host_.running = PreviewRun{1, 3, 2};
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), 2);
    ASSERT_TRUE(session.Head());
    EXPECT_DOUBLE_EQ(session.Head()->x, 1500 + 10);
    EXPECT_DOUBLE_EQ(session.Head()->y, -25 + 20);
    EXPECT_EQ(changes, 1);
    session.RunTick();
    EXPECT_EQ(changes, 1) << "nothing moved";

    host_.report = "";
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), 2) << "the lines done do not need the link";
    EXPECT_FALSE(session.Head());

    host_.running.reset();
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), 0);
    EXPECT_EQ(changes, 3);
}

// The Manual tab's axis display hands over the jogged position: shown while nothing runs,
// with no call of the preview's own to the controller; a running entry's reports win.
TEST_F(PreviewSessionFake, TheJoggedPositionShowsWhileNothingRuns) {
    PreviewSession session(host_);
    ASSERT_TRUE(session.OpenActiveEntry());
    int changes = 0;
    QObject::connect(&session, &PreviewSession::runStateChanged, [&] { ++changes; });
    session.AxisPosition({120, 80});
    ASSERT_TRUE(session.Head());
    EXPECT_DOUBLE_EQ(session.Head()->x, 120);
    EXPECT_EQ(changes, 1);
    session.RunTick();
    ASSERT_TRUE(session.Head()) << "a fresh jogged position stays while nothing runs";
    EXPECT_DOUBLE_EQ(session.Head()->y, 80);
    EXPECT_EQ(host_.reports, 0);

    host_.running = PreviewRun{1, 3, 2};
    session.RunTick();
    session.AxisPosition({1, 1});
    ASSERT_TRUE(session.Head());
    EXPECT_DOUBLE_EQ(session.Head()->x, 1500 + 10) << "the run's report at the router's axis";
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
        host_ = std::make_unique<StationPreviewHost>(*station_);
    }
    fs::path Compiled() const { return home_ / "programs" / "CMP" / "GABLE.CP3"; }
    std::unique_ptr<StationPreviewHost> host_;
};

TEST_F(PreviewSessionTest, TheActiveEntryIsCompiledWhenStaleAndOnlyThen) {
    PreviewSession session(*host_);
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
    PreviewSession session(*host_);
    station_->List().Cells().SetActive(2, ColProgram);
    EXPECT_FALSE(session.OpenActiveEntry());
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].title, "Preview");
    EXPECT_NE(prompts_.Asked()[0].text.find("No program"), std::string::npos);
}

TEST_F(PreviewSessionTest, TheRunningEntryShowsTheStationsLineAndTheHead) {
    PreviewSession session(*host_);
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
    // One view of the run: the lines before the one the station's progress executes.
    EXPECT_GT(session.DoneLine(), 0);
    EXPECT_EQ(session.DoneLine(), station_->Streaming().Progress().line - 1);
    ASSERT_TRUE(session.Head());
    // The head is on the table, not at the origin the report starts from.
    EXPECT_GT(session.Head()->x, station_->Setup().Limits().NegLim[0]);
    EXPECT_LT(session.Head()->x, station_->Setup().Limits().PosLim[0]);
    // Following asks the controller for the position only: the buffer count is the
    // streaming's.
    const auto handled = Engine().CommandsHandled();
    session.RunTick();
    EXPECT_EQ(Engine().CommandsHandled(), handled + 1);

    // Once the controller has run the whole entry, its last line is done too.
    for (int i = 0; i < 100 && station_->Streaming().Progress().percent < 100; ++i)
        Tick();
    ASSERT_EQ(station_->Streaming().Progress().percent, 100);
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), station_->Streaming().Progress().lines);

    station_->Run().Stop();
    session.RunTick();
    EXPECT_EQ(session.DoneLine(), 0);
    EXPECT_FALSE(session.Head());
}

} // namespace kvn::test
