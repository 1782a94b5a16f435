// The status poll: which replies light which lamp, when the off-line notice shows, what the
// lamps say while the link is lost, and the poll's state after tab clicks during a pause.
#include "StationFixture.h"

#include "compiler/CompiledFile.h"
#include "sim/FaultPlan.h"
#include "station/PollPause.h"
#include "support/FakeController.h"

#include <map>
#include <mutex>

namespace kvn::test {

namespace {

// A station talking to a scripted controller: replies by command, an acknowledge otherwise.
class ScriptedPoll : public StationFixture {
  protected:
    // m999 answers 171, the value initialisation leaves, and M5 answers 0, so a plain poll lights
    // nothing. Any other command gets a bare acknowledge.
    void SetUp() override {
        StationFixture::SetUp();
        replies_["m999"] = "171";
        replies_["M5"] = "0";
        fake_ = std::make_unique<FakeController>([this](const std::string& line) {
            // mutex_ guards replies_ between Reply in the test body and this callback.
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = replies_.find(line);
            return it == replies_.end() ? std::string("\x06") : it->second + "\r\x06";
        });
        // The station connects over ethernet to the fake's port. All 24 system messages are
        // blanked, so only a row that a case writes is defined.
        WriteIni("Communications", "Link", "ethernet");
        WriteIni("Communications", "Port", std::to_string(fake_->Port()));
        for (int i = 1; i <= 24; ++i)
            WriteIni("SystemMessages", "Msg" + std::to_string(i), "");
    }
    // The station is torn down while the fake still answers, and the fake goes last.
    void TearDown() override {
        StationFixture::TearDown();
        fake_.reset();
    }
    void Reply(const std::string& command, const std::string& reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[command] = reply;
    }
    void Poll() {
        // ClearStatusTick first empties the status cache, so each Poll queries afresh.
        station_->Poll().ClearStatusTick();
        station_->Poll().MsgTick();
    }
    bool SysLit(int row) { return station_->Poll().MsgSys().ForeColour(row, 1) == lamps::On; }
    bool MsgLit(int row, int col) {
        return station_->Poll().Msgs().ForeColour(row, col) == lamps::On;
    }

    std::unique_ptr<FakeController> fake_;
    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
};

} // namespace

TEST_F(ScriptedPoll, EachSystemMessageLightsItsOwnRow) {
    struct Row {
        int msg;
        std::string def, query, reply;
        int homedMask;
    };
    // def is the ini text, and the part after its last comma is the row's label. Row 24 shows the
    // last row is read. Word 4 lights its row but adds nothing to the homed mask.
    const Row rows[] = {
        {1, "1,2,10,X Axis Homed", "#1?", "000000000400", 1},
        {24, "6,1,13,Not Initialised", "???", "002000000000", 0}, // the last one is read too
        {7, "4,2,10,Motor 4 Homed", "#4?", "000000000400", 0},    // word 4 is no homing axis
    };
    // Each case loads, polls once, then restores a blank definition and a 0 reply so the next case
    // starts dark.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.def);
        WriteIni("SystemMessages", "Msg" + std::to_string(r.msg), r.def);
        Reply(r.query, r.reply);
        station_->Load();
        ASSERT_TRUE(link_->IsConnected());
        Poll();
        EXPECT_TRUE(SysLit(r.msg));
        EXPECT_EQ(station_->Poll().MsgSys().Text(r.msg, 1), r.def.substr(r.def.rfind(',') + 1));
        for (int other = 1; other <= 24; ++other) {
            if (other == r.msg) continue;
            EXPECT_FALSE(SysLit(other)) << other;
        }
        EXPECT_EQ(station_->Poll().HomedMask(), r.homedMask);
        WriteIni("SystemMessages", "Msg" + std::to_string(r.msg), "");
        Reply(r.query, "0");
    }
}

TEST_F(ScriptedPoll, OnlyAPlainNumberOfM5IsDecodedIntoTheLamps) {
    station_->Load();
    Reply("M5", "16"); // bit 4: column 1, row 5
    Poll();
    ASSERT_TRUE(MsgLit(5, 1));
    EXPECT_FALSE(MsgLit(4, 1));
    EXPECT_FALSE(MsgLit(6, 1));
    // Replies that are not a plain number leave the lamps as the last decoded value set them. A
    // reply of 0 then turns row 5 off.
    for (const char* reply : {"00000000000000000000", "\aERR003", "-1", ""}) {
        Reply("M5", reply);
        Poll();
        EXPECT_TRUE(MsgLit(5, 1)) << reply;
        EXPECT_FALSE(MsgLit(1, 1)) << reply;
    }
    Reply("M5", "0");
    Poll();
    EXPECT_FALSE(MsgLit(5, 1));
}

// A reply of "pr" that is not a number says nothing about the buffer: no batch goes out.
TEST_F(ScriptedPoll, APendingCountThatIsNotANumberSendsNoBatch) {
    // Words 1 and 2 both answer homed, so one poll completes homing.
    Reply("#1?", "000000000400");
    Reply("#2?", "000000000400");
    WriteIni("SystemMessages", "Msg1", "1,2,10,X Axis Homed");
    WriteIni("SystemMessages", "Msg2", "2,2,10,Y Axis Homed");
    station_->Load();
    station_->Poll().MsgTick();
    ASSERT_TRUE(station_->Run().HomingComplete());
    SetRow(1, "A.NC", "S");
    ASSERT_TRUE(WriteCompiledFile(Programs() + "A.NC", 3, {"P99=1", "P99=2", "-END-"}));
    station_->Run().SetStartEnabled(true);
    station_->Run().Start();
    ASSERT_TRUE(station_->Streaming().TimerActive());
    // A pr reply that is an error, empty or not a number sends nothing. A reply of 0 lets both
    // lines out.
    for (const char* reply : {"\aERR003", "", "x"}) {
        Reply("pr", reply);
        station_->Streaming().StreamTick();
        EXPECT_FALSE(Sent("P99=1")) << reply;
    }
    Reply("pr", "0");
    station_->Streaming().StreamTick();
    EXPECT_TRUE(Sent("P99=1"));
    EXPECT_TRUE(Sent("P99=2"));
}

class StatusPoll : public StationFixture {
  protected:
    // The link reports an error during the next polls' "m999", the link staying up.
    void FailPolls(int n) {
        // The log still records into sent_, and it raises a link error on each of the next n m999
        // commands. failing_ is set before the n polls run.
        station_->SetCommandLog([this](const std::string& c) {
            sent_.push_back(c);
            if (c == "m999" && failing_ > 0) {
                --failing_;
                link_->RaiseError(3, "Timeout");
            }
        });
        failing_ = n;
        for (int i = 0; i < n; ++i)
            station_->Poll().MsgTick();
    }
    int failing_ = 0;
};

// Before Load no lamp is lit, neither in the 24 system rows nor in the six-by-four message grid.
TEST_F(StatusPoll, EveryLampIsOffBeforeTheFirstPoll) {
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(station_->Poll().MsgSys().ForeColour(r, 1), lamps::Off) << r;
    const Grid& msgs = station_->Poll().Msgs();
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ(msgs.ForeColour(r, c), lamps::Off) << "column " << c << ", row " << r;
}

TEST_F(StatusPoll, TheOffLineNoticeShowsAfterFourFailedPolls) {
    LoadStation();
    // Three failures keep the grid shown, the fourth shows the off-line notice, and one good poll
    // brings the grid back.
    FailPolls(3);
    EXPECT_TRUE(station_->Poll().MsgsVisible());
    FailPolls(1);
    EXPECT_FALSE(station_->Poll().MsgsVisible());
    station_->Poll().MsgTick();
    EXPECT_TRUE(station_->Poll().MsgsVisible());
}

TEST_F(StatusPoll, AnOutageDuringADialogStartsTheCountAfresh) {
    LoadStation();
    // Two failures come first. Then the link drops and reconnects while a dialog is open, which
    // clears the count, so three more failures keep the grid and the fourth hides it.
    FailPolls(2);
    station_->Poll().SetDialogOpen(true);
    link_->SetVirtualFaults(*sim::ParseFaultPlan("drop=1"));
    station_->Poll().MsgTick(); // the link drops
    link_->SetVirtualFaults({});
    station_->Poll().MsgTick(); // down while the dialog is open: reconnects, count cleared
    station_->Poll().SetDialogOpen(false);
    ASSERT_TRUE(link_->IsConnected());
    FailPolls(3);
    EXPECT_TRUE(station_->Poll().MsgsVisible());
    FailPolls(1);
    EXPECT_FALSE(station_->Poll().MsgsVisible()) << "the fourth failed poll since the dialog";
}

TEST_F(StatusPoll, LampsShowUnknownWhileTheLinkIsLost) {
    LoadStation();
    // Program 900 and a simulated second light X Axis Homed. M5=16 sets bit 4.
    link_->GetResponse("&1B900R");
    Engine().Advance(1000);
    link_->GetResponse("M5=16"); // door open: bit 4
    station_->Poll().ClearStatusTick();
    station_->Poll().MsgTick();
    ASSERT_EQ(station_->Poll().MsgSys().ForeColour(1, 1), lamps::On) << "X Axis Homed";
    ASSERT_EQ(station_->Poll().Msgs().ForeColour(5, 1), lamps::On);

    // The link drops in the middle of a poll, at the first status query.
    bool armed = true;
    // On the first m999 the receiver switches on refuse and drop, so the link goes down in the
    // middle of the poll.
    link_->SetVirtualReceiver([&](const std::string& c) {
        if (c == "m999" && armed) {
            armed = false;
            link_->SetVirtualFaults(*sim::ParseFaultPlan("refuse,drop=1"));
        }
    });
    station_->Poll().ClearStatusTick();
    station_->Poll().MsgTick();
    station_->Poll().MsgTick();
    // While the link is down the notice shows, every system lamp and the M5 lamp read Unknown, and
    // the homed mask is 0.
    EXPECT_FALSE(station_->Poll().MsgsVisible());
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(station_->Poll().MsgSys().ForeColour(r, 1), lamps::Unknown) << r;
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(5, 1), lamps::Unknown);
    EXPECT_EQ(station_->Poll().HomedMask(), 0);

    // Without faults, one tick reconnects and the next poll restores each lamp from its
    // definitions.
    link_->SetVirtualFaults({});
    station_->Poll().MsgTick(); // reconnects
    station_->Poll().ClearStatusTick();
    station_->Poll().MsgTick();
    EXPECT_TRUE(station_->Poll().MsgsVisible());
    EXPECT_EQ(station_->Poll().MsgSys().ForeColour(1, 1), lamps::On)
        << "a definition survives an outage";
    EXPECT_EQ(station_->Poll().MsgSys().ForeColour(24, 1), lamps::Off);
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(5, 1), lamps::On);
    EXPECT_EQ(station_->Poll().Msgs().ForeColour(1, 1), lamps::Off);
}

TEST_F(StatusPoll, ReReadingTheDefinitionsRefreshesEveryCell) {
    LoadStation();
    const std::string file = station_->FunPath() + "IO_Definitions";
    // The index counts from M100, the column is index/6+1 and the row is index%6+1. M100 therefore
    // lands at row 1, column 1 and M123 at row 6, column 4.
    std::ofstream(file, std::ios::binary)
        << ";IO DEFS 3000,3100,100\r\n#define FIRST_ONE M100\r\n#define LAST_ONE M123\r\n";
    station_->Poll().SetMessages();
    EXPECT_EQ(station_->Poll().Msgs().Text(1, 1), "FIRST ONE");
    EXPECT_EQ(station_->Poll().Msgs().Text(6, 4), "LAST ONE");
    // The second file defines only M107 (row 2, column 2). Every other cell is emptied, column 1
    // included.
    std::ofstream(file, std::ios::binary) << ";IO DEFS 3000,3100,100\r\n#define OTHER M107\r\n";
    station_->Poll().SetMessages();
    EXPECT_EQ(station_->Poll().Msgs().Text(1, 1), "") << "the first column is emptied too";
    EXPECT_EQ(station_->Poll().Msgs().Text(6, 4), "");
    EXPECT_EQ(station_->Poll().Msgs().Text(2, 2), "OTHER");
}

// Tab clicks while a pause holds the poll count: the tab shown at the end decides.
TEST_F(StatusPoll, ThePollEndsAPauseInTheStateTheTabRulesGive) {
    LoadStation();
    // before is the tab shown before the pause, clicks are the tabs chosen during it, and polling
    // is the state expected when the pause ends.
    struct Row {
        MainTab before;
        std::vector<MainTab> clicks;
        bool polling;
    };
    const Row rows[] = {
        {MainTab::Automatic, {MainTab::System}, false},
        {MainTab::System, {MainTab::Automatic}, true},
        {MainTab::Automatic, {MainTab::System, MainTab::Manual}, true},
        {MainTab::Manual, {}, true},
    };
    for (const Row& r : rows) {
        station_->TabChanged(r.before);
        {
            // Pauses nest, and the poll stays stopped until the outer one is destroyed. Then the
            // System tab leaves it off, and the other tabs here turn it on.
            PollPause pause(*station_);
            {
                PollPause inner(*station_);
                for (MainTab t : r.clicks)
                    station_->TabChanged(t);
                EXPECT_FALSE(station_->Poll().MessagePollActive());
            }
            EXPECT_FALSE(station_->Poll().MessagePollActive()) << "the outer pause still holds it";
        }
        EXPECT_EQ(station_->Poll().MessagePollActive(), r.polling);
    }
}

} // namespace kvn::test
