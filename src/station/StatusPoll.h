#pragma once
// The status poll: every 200 ms it reconnects a lost link, re-initialises a controller that
// lost its initialisation mark, lights the system and machine message lamps and derives the
// homing state and the RESTART request from them. It owns the two panels and the cached
// status replies; a reset controller and the RESTART request are reported through its signals.
#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/Grid.h"
#include "station/MessageDefs.h"

namespace kvn {

class RunListControl;
class StationDoors;
struct StatusFlag;

// Lamp colours of both message panels (text colours of their cells).
namespace lamps {
inline constexpr Rgb On{255, 255, 0};
inline constexpr Rgb Off{0, 0, 128};
inline constexpr Rgb Unknown{185, 185, 185}; // the link is lost: the state is not known
} // namespace lamps

inline constexpr Rgb kPlotRed{255, 0, 0};
inline constexpr Rgb kPlotBlue{0, 0, 255};

class StatusPoll : public QObject {
    Q_OBJECT
  public:
    // Before each tick the poll loads a run-list row the window marked for loading.
    StatusPoll(StationDoors& doors, RunListControl& list, QObject* parent = nullptr);

    void MsgTick();         // 200 ms while it runs
    void ClearStatusTick(); // the status cache, 500 ms one shot
    bool TimerMsgActive() const { return timerMsg_.isActive(); }
    bool TimerClearStatusActive() const { return timerClearStatus_.isActive(); }
    void SetTimerMsgEnabled(bool on);
    void StopTimers();
    // A message box is open: the poll neither reconnects nor greys the panels.
    bool DialogOpen() const { return dialogOpen_; }
    void SetDialogOpen(bool on) { dialogOpen_ = on; }

    // Bit of a controller status word, replies cached for 500 ms; an invalid reply sets
    // `word` to 0 and gives false.
    bool StatusBit(int& word, int half, int bit);
    // A named flag (controller/ControllerDialect.h), read through the same cache.
    bool FlagOn(StatusFlag flag);
    // The lamp of a system message defined for this flag is lit, as the last poll left it
    // (no controller call).
    bool LampLit(StatusFlag flag) const;
    // Reads the definitions anew (KVN.INI and the function directory's "IO_Definitions").
    void SetMessages();

    Grid& MsgSys() { return msgSys_; }
    Grid& Msgs() { return msgs_; }
    bool MsgsVisible() const { return msgsVisible_; } // false: "Machine Controller Off Line"
    Rgb PlotColour() const { return plotColour_; }
    int HomedMask() const { return homedMask_; }
    int PollCount() const { return pollCount_; }

  signals:
    void messagesChanged(); // either panel, the off-line notice, PlotColour
    // The controller was reset: a run it held is gone, and it is to be initialised again.
    void controllerWasReset();
    // The RESTART machine message is on: the current entry is to start again.
    void restartRequested();

  private:
    static void ColourCell(Grid& grid, int row, int col, bool on);
    bool ShowLampsUnknown(); // true when a lamp changed
    void OffLine();
    int TakeLinkError(); // the link's pending error number (0 none), cleared

    StationDoors& doors_;
    RunListControl& list_;
    QTimer timerMsg_, timerClearStatus_;
    Grid msgSys_, msgs_;
    bool msgsVisible_ = true;
    bool dialogOpen_ = false;
    std::vector<SysMsgDef> sysDefs_;
    MachineMessageDefs machineDefs_;
    std::string statusCache_[6];
    int pollCount_ = 0;
    long long lastM5_ = 0;
    int homedMask_ = 0;
    Rgb plotColour_ = kPlotBlue;
};

} // namespace kvn
