/*
 * Polls the controller on a 200 ms timer and keeps two lamp panels in step with it: MsgTick checks
 * the link and the M999 reply, reads each defined system-message bit through StatusBit, then
 * colours the machine-message panel from the bits of the M5 reply. Status-word replies are cached
 * per word until the 500 ms one-shot clears them, so several flags in one word cost one query.
 * pollCount_ serves two counts: it rises while M999 reads "0" and falls on failed polls. The
 * panels carry no names until SetMessages reads the definitions, and ShowLampsUnknown greys both
 * whenever the link is lost.
 */
#include "station/StatusPoll.h"

#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "platform/AtomicFile.h"
#include "station/RunListControl.h"
#include "station/StationDoors.h"
#include "util/Numbers.h"

namespace kvn {

namespace {
constexpr int kResetPolls = 6;       // polls of M999 reading 0 before re-initialising
constexpr int kFailuresAllowed = -3; // failed polls tolerated before the off-line notice
} // namespace

StatusPoll::StatusPoll(StationDoors& doors, RunListControl& list, QObject* parent)
    : QObject(parent), doors_(doors), list_(list) {
    timerMsg_.setInterval(200);
    timerClearStatus_.setInterval(500);
    timerClearStatus_.setSingleShot(true);
    connect(&timerMsg_, &QTimer::timeout, this, &StatusPoll::MsgTick);
    connect(&timerClearStatus_, &QTimer::timeout, this, &StatusPoll::ClearStatusTick);
    // Row 0 of the system panel holds its heading; lamps use rows 1 to kSystemMessages, so the
    // definition at index i lights row i + 1.
    msgSys_ = Grid(kSystemMessages, 1);
    msgSys_.SetText(0, 1, "System Messages");
    msgs_ = Grid(kMachineMessageRows, kMachineMessageCols);
    for (int r = 1; r <= msgSys_.Rows(); ++r)
        msgSys_.SetForeColour(r, 1, lamps::Off);
    for (int r = 1; r <= msgs_.Rows(); ++r)
        for (int c = 1; c <= msgs_.Cols(); ++c)
            msgs_.SetForeColour(r, c, lamps::Off);
    // Sized here so LampLit and MsgTick can index the definitions before SetMessages has run; the
    // entries stay default until then.
    sysDefs_.resize(kSystemMessages);
}

void StatusPoll::SetTimerMsgEnabled(bool on) {
    // Starting an active QTimer restarts its interval, so start or stop is called only when the
    // state actually changes.
    if (on != timerMsg_.isActive()) on ? timerMsg_.start() : timerMsg_.stop();
}

void StatusPoll::StopTimers() {
    timerMsg_.stop();
    timerClearStatus_.stop();
}

bool StatusPoll::FlagOn(StatusFlag flag) {
    int word = flag.word;
    return StatusBit(word, flag.half, flag.bit);
}

bool StatusPoll::StatusBit(int& word, int half, int bit) {
    std::optional<bool> r;
    // Only words 1 to 6 have a cache slot; any other word, or a reply StatusReplyBit cannot read,
    // gives false and sets word to 0. An unreadable reply is dropped from the cache so the next
    // call queries again.
    if (word >= 1 && word <= 6) {
        std::string& cached = statusCache_[word - 1];
        if (cached.empty()) cached = doors_.SendQuick(StatusQuery(word));
        r = StatusReplyBit(cached, half, bit);
        if (!r) cached.clear();
    }
    if (!r) word = 0;
    // Armed once per window: restarting it on every call would keep a polled cache forever.
    if (!timerClearStatus_.isActive()) timerClearStatus_.start();
    return r.value_or(false);
}

void StatusPoll::ClearStatusTick() {
    for (auto& c : statusCache_)
        c.clear();
    timerClearStatus_.stop();
}

bool StatusPoll::LampLit(StatusFlag flag) const {
    for (size_t i = 0; i < sysDefs_.size(); ++i) {
        const SysMsgDef& d = sysDefs_[i];
        if (d.word == flag.word && d.half == flag.half && d.bit == flag.bit &&
            msgSys_.ForeColour(static_cast<int>(i) + 1, 1) == lamps::On)
            return true;
    }
    return false;
}

void StatusPoll::ColourCell(Grid& grid, int row, int col, bool on) {
    const Rgb c = on ? lamps::On : lamps::Off;
    if (grid.ForeColour(row, col) != c) grid.SetForeColour(row, col, c);
}

void StatusPoll::SetMessages() {
    doors_.PumpEvents();
    for (int r = 1; r <= msgs_.Rows(); ++r)
        for (int c = 1; c <= msgs_.Cols(); ++c)
            msgs_.SetText(r, c, "");
    machineDefs_ = MachineMessageDefs{};
    const std::string funPath = doors_.FunPath();
    if (!funPath.empty()) {
        if (const auto text = ReadWholeFile(funPath + "IO_Definitions")) {
            machineDefs_ = ParseIoDefinitions(*text);
            // The 24 names match the 24 bits of the M5 reply that MsgTick colours, placed through
            // the same MsgRow and MsgCol mapping.
            for (int i = 0; i < 24; ++i) {
                const std::string& name = machineDefs_.names[static_cast<size_t>(i)];
                if (!name.empty()) msgs_.SetText(MsgRow(i), MsgCol(i), name);
            }
        }
    }
    // Every system definition is reset and read again from the INI keys Msg1 onward, so a
    // definition that MsgTick disabled (word 0) is restored here.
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
bool StatusPoll::ShowLampsUnknown() {
    bool changed = false;
    const auto grey = [&changed](Grid& g, int r, int c) {
        if (g.ForeColour(r, c) == lamps::Unknown) return;
        g.SetForeColour(r, c, lamps::Unknown);
        changed = true;
    };
    for (int r = 1; r <= msgSys_.Rows(); ++r)
        grey(msgSys_, r, 1);
    for (int r = 1; r <= msgs_.Rows(); ++r)
        for (int c = 1; c <= msgs_.Cols(); ++c)
            grey(msgs_, r, c);
    lastM5_ = 0; // the first reply after the outage colours every cell again
    homedMask_ = 0;
    return changed;
}

// Runs on every poll tick while the link is down: the panels are redrawn only when something
// on them changed.
void StatusPoll::OffLine() {
    // Resetting the count makes failures and "0" replies count from scratch once the link returns.
    pollCount_ = 0;
    const bool greyed = ShowLampsUnknown();
    // messagesChanged goes out only on the first off-line tick or when a lamp still had to be
    // greyed, not on every tick while the link is down.
    const bool wasVisible = std::exchange(msgsVisible_, false);
    if (greyed || wasVisible) emit messagesChanged();
}

int StatusPoll::TakeLinkError() {
    const int n = doors_.Link().Errors().PmacErrNum;
    doors_.Link().Errors().PmacErrNum = 0;
    return n;
}

void StatusPoll::MsgTick() {
    // The pending run-list row loads on every tick, even while the link is down.
    list_.LoadPendingItem();
    if (!doors_.Link().IsConnected()) {
        doors_.Link().TryConnect(); // never waits for a controller that does not answer
        // With a message box open the panels keep what they show, and the count is reset so the
        // time the box is open does not count as failures.
        if (dialogOpen_) {
            pollCount_ = 0;
            return;
        }
        OffLine();
        return;
    }
    TakeLinkError(); // an error of some other call is not this poll's
    const std::string m999 = doors_.SendQuick(Cmd::InitMarkQuery);
    // Each failed poll lowers the count by one: 0 to -1, -2, -3 returns quietly, and the fourth
    // failure reaches -4 and calls OffLine, which sets the count back to 0.
    if (TakeLinkError() != 0) {
        --pollCount_;
        if (pollCount_ >= kFailuresAllowed) return;
        OffLine();
        return;
    }
    // Counts 1 to 5 return without touching the lamps; the sixth "0" emits controllerWasReset,
    // sets the mark through Send rather than SendQuick, and the tick then goes on to read the
    // lamps.
    if (m999 == "0") {
        ++pollCount_;
        if (pollCount_ < kResetPolls) return;
        emit controllerWasReset();
        doors_.Send(Cmd::SetInitMark);
    }
    pollCount_ = 0;
    if (!msgsVisible_) msgsVisible_ = true;
    homedMask_ = 0;

    for (size_t i = 0; i < sysDefs_.size(); ++i) {
        SysMsgDef& d = sysDefs_[i];
        const int row = static_cast<int>(i) + 1;
        // A definition with no word (0 or below) keeps its lamp off without a controller call.
        if (d.word <= 0) {
            ColourCell(msgSys_, row, 1, false);
            continue;
        }
        int word = d.word;
        const bool on = StatusBit(word, d.half, d.bit);
        // A reply that never came says nothing of the definition: only a controller that
        // answered something else than a status word switches it off.
        if (!doors_.Link().IsConnected()) {
            OffLine();
            return;
        }
        // Storing the returned word means a definition whose reply was invalid is skipped on later
        // ticks, as word 0, until SetMessages reads it again.
        d.word = word;
        // Home-complete bits of words 1 to 3 set bits 0 to 2 of the mask: word 2 on gives 1 << 1,
        // a mask of 2. The mask is cleared earlier in each tick.
        if (d.half == flags::HomeCompleteHalf && d.bit == flags::HomeCompleteBit && d.word >= 1 &&
            d.word < 4 && on)
            homedMask_ |= 1 << (d.word - 1);
        ColourCell(msgSys_, row, 1, on);
    }

    const std::string m5 = doors_.SendQuick(Cmd::MachineMessagesQuery);
    const auto first = m5.empty() ? 0 : static_cast<unsigned char>(m5[0]);
    // A reply that is empty, 20 characters or longer, or starts outside the accepted byte range
    // leaves the machine panel as it was; only the change signal goes out.
    if (m5.empty() || m5.size() >= 20 || first < 48 || first > 58) {
        emit messagesChanged();
        return;
    }
    const double raw = LeadNum(m5);
    // The number is clamped into int range before the cast.
    const long long v = raw >= INT_MAX   ? INT_MAX
                        : raw <= INT_MIN ? INT_MIN
                                         : static_cast<long long>(raw);
    // lastM5_ holds the last value plus one so that 0 can mean no reply seen: reply "5" stores 6,
    // and a following "5" skips the redraw, so restartRequested goes out only on ticks where the
    // word changed.
    if (lastM5_ != v + 1) {
        for (int bit = 0; bit < 24; ++bit) {
            const bool on = (v & (1LL << bit)) != 0;
            const int col = MsgCol(bit), row = MsgRow(bit);
            if (col == machineDefs_.rsCol && row == machineDefs_.rsRow && on)
                emit restartRequested();
            ColourCell(msgs_, row, col, on);
            // Bit 5 also sets the plot colour that the manual control reads: red when on, blue
            // when off.
            if (bit == 5) plotColour_ = on ? kPlotRed : kPlotBlue;
        }
    }
    lastM5_ = v + 1;
    emit messagesChanged();
}

} // namespace kvn
