// The status poll: reconnection, the controller's initialisation mark, system and machine
// message lamps, the homing state and the RESTART message.
#include <climits>
#include <string>

#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "platform/AtomicFile.h"
#include "setup/ControllerInit.h"
#include "station/Station.h"

#include <utility>
#include "util/Numbers.h"

namespace kvn {

namespace {
constexpr int kResetPolls = 6;       // polls of M999 reading 0 before re-initialising
constexpr int kFailuresAllowed = -3; // failed polls tolerated before the off-line notice
} // namespace

bool Station::FlagOn(StatusFlag flag) {
    int word = flag.word;
    return StatusBit(word, flag.half, flag.bit);
}

bool Station::StatusBit(int& word, int half, int bit) {
    std::optional<bool> r;
    if (word >= 1 && word <= 6) {
        std::string& cached = statusCache_[word - 1];
        if (cached.empty()) cached = SendQuick(StatusQuery(word));
        r = StatusReplyBit(cached, half, bit);
        if (!r) cached.clear();
    }
    if (!r) word = 0;
    // Armed once per window: restarting it on every call would keep a polled cache forever.
    if (!timerClearStatus_.isActive()) timerClearStatus_.start();
    return r.value_or(false);
}

void Station::ClearStatusTick() {
    for (auto& c : statusCache_)
        c.clear();
    timerClearStatus_.stop();
}

void Station::ColourCell(Grid& grid, int row, int col, bool on) {
    const Rgb c = on ? lamps::On : lamps::Off;
    if (grid.ForeColour(row, col) != c) grid.SetForeColour(row, col, c);
}

void Station::SetMessages() {
    PumpEvents();
    for (int r = 1; r <= msgs_.Rows(); ++r)
        for (int c = 1; c <= msgs_.Cols(); ++c)
            msgs_.SetText(r, c, "");
    machineDefs_ = MachineMessageDefs{};
    if (!funPath_.empty()) {
        if (const auto text = ReadWholeFile(funPath_ + "IO_Definitions")) {
            machineDefs_ = ParseIoDefinitions(*text);
            for (int i = 0; i < 24; ++i) {
                const std::string& name = machineDefs_.names[static_cast<size_t>(i)];
                if (!name.empty()) msgs_.SetText(MsgRow(i), MsgCol(i), name);
            }
        }
    }
    sysDefs_.assign(kSystemMessages, SysMsgDef{});
    for (int i = 1; i <= kSystemMessages; ++i) {
        sysDefs_[static_cast<size_t>(i - 1)] =
            ParseSysMsgDef(ReadIni("SystemMessages", "Msg" + std::to_string(i)));
        msgSys_.SetText(i, 1, sysDefs_[static_cast<size_t>(i - 1)].text);
    }
    emit messagesChanged();
}

// While the link is lost no lamp shows a state of the controller: what they showed before
// may no longer hold.
bool Station::ShowLampsUnknown() {
    bool changed = false;
    const auto grey = [&changed](Grid& g, int r, int c) {
        if (g.ForeColour(r, c) == lamps::Unknown) return;
        g.SetForeColour(r, c, lamps::Unknown);
        changed = true;
    };
    for (int r = 1; r <= msgSys_.Rows(); ++r) grey(msgSys_, r, 1);
    for (int r = 1; r <= msgs_.Rows(); ++r)
        for (int c = 1; c <= msgs_.Cols(); ++c) grey(msgs_, r, c);
    lastM5_ = 0; // the first reply after the outage colours every cell again
    homedMask_ = 0;
    return changed;
}

// Runs on every poll tick while the link is down: the panels are redrawn only when something
// on them changed.
void Station::OffLine() {
    pollCount_ = 0;
    const bool greyed = ShowLampsUnknown();
    const bool wasVisible = std::exchange(msgsVisible_, false);
    if (greyed || wasVisible) emit messagesChanged();
}

void Station::MsgTick() {
    if (itemPending_) {
        LoadItem();
        itemPending_ = false;
    }
    if (!LinkConnected()) {
        LinkConnect();
        if (dialogOpen_) {
            pollCount_ = 0;
            return;
        }
        OffLine();
        return;
    }
    TakeLinkError(); // an error of some other call is not this poll's
    const std::string m999 = SendQuick(Cmd::InitMarkQuery);
    if (TakeLinkError() != 0) {
        --pollCount_;
        if (pollCount_ >= kFailuresAllowed) return;
        OffLine();
        return;
    }
    if (m999 == "0") {
        ++pollCount_;
        if (pollCount_ < kResetPolls) return;
        // The controller was reset: a run it held is gone with it.
        if (toPmacTimer_.isActive() && (stream_.Streaming || stream_.LinkHeld ||
                                        !stream_.RotPending.empty()))
            InterruptRun("The controller was reset");
        LoadPMAC(kLoaderList);
        Send(Cmd::SetInitMark);
    }
    pollCount_ = 0;
    if (!msgsVisible_) msgsVisible_ = true;
    homedMask_ = 0;

    for (size_t i = 0; i < sysDefs_.size(); ++i) {
        SysMsgDef& d = sysDefs_[i];
        const int row = static_cast<int>(i) + 1;
        if (d.word <= 0) {
            ColourCell(msgSys_, row, 1, false);
            continue;
        }
        int word = d.word;
        const bool on = StatusBit(word, d.half, d.bit);
        // A reply that never came says nothing of the definition: only a controller that
        // answered something else than a status word switches it off.
        if (!link_.IsConnected()) {
            OffLine();
            return;
        }
        d.word = word;
        if (d.half == flags::HomeCompleteHalf && d.bit == flags::HomeCompleteBit && d.word >= 1 && d.word < 4 && on)
            homedMask_ |= 1 << (d.word - 1);
        ColourCell(msgSys_, row, 1, on);
    }

    const std::string m5 = SendQuick(Cmd::MachineMessagesQuery);
    const auto first = m5.empty() ? 0 : static_cast<unsigned char>(m5[0]);
    if (m5.empty() || m5.size() >= 20 || first < 48 || first > 58) {
        emit messagesChanged();
        return;
    }
    const double raw = LeadNum(m5);
    const long long v = raw >= INT_MAX   ? INT_MAX
                        : raw <= INT_MIN ? INT_MIN
                                         : static_cast<long long>(raw);
    if (lastM5_ != v + 1) {
        for (int bit = 0; bit < 24; ++bit) {
            const bool on = (v & (1LL << bit)) != 0;
            const int col = MsgCol(bit), row = MsgRow(bit);
            if (col == machineDefs_.rsCol && row == machineDefs_.rsRow && on)
                stream_.ReStart = true;
            ColourCell(msgs_, row, col, on);
            if (bit == 5) plotColour_ = on ? kPlotRed : kPlotBlue;
        }
    }
    lastM5_ = v + 1;
    emit messagesChanged();
}

} // namespace kvn
