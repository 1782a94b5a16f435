#pragma once
// The station: the running system without a single widget. It holds the controller link,
// the operator prompts, the compiler session and the compile log, and composes its parts,
// each reached through one accessor: the run controls (Run), the run list (List), the
// streaming (Streaming), the set-up (Setup), the status poll (Poll), manual control (Manual)
// and the bar-code reader (Barcode). The parts reach the link and the operator through the
// station's doors (station/StationDoors.h) and hold the siblings they use; a part lower in
// the order reports to a higher one through its signals.
//
// Every timer tick is a public function, so that tests drive the station without waiting
// on real timers. Every question to the operator goes through OperatorPrompts, with the
// message poll paused around it.
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "log/CompileStatusLog.h"
#include "station/KeyMap.h"
#include "station/RunButtons.h"
#include "station/RunControl.h"
#include "station/RunListControl.h"
#include "station/RunStreaming.h"
#include "station/RunWatchdog.h"
#include "station/SetupControl.h"
#include "station/StationDoors.h"
#include "station/StatusPoll.h"
#include "station/TravelQuestions.h"

namespace kvn {

class BarcodeStation;
class CompilerSession;
class ControllerLink;
class ManualControl;
class ManualHost;
class OperatorPrompts;
class PositionPublisher;

class Station : public QObject {
    Q_OBJECT
  public:
    // The link and the prompts outlive the station.
    Station(ControllerLink& link, OperatorPrompts& prompts, QObject* parent = nullptr);
    ~Station() override;

    ControllerLink& Link() { return link_; }
    OperatorPrompts& Prompts() { return prompts_; }
    CompilerSession& Compiler() { return *compiler_; }
    CompileStatusLog& Log() { return log_; }
    // The link, the operator and the compiler as the parts reach them (commands logged,
    // questions with the message poll paused).
    StationDoors& Doors() { return doors_; }

    // ---- The parts -----------------------------------------------------------------------
    RunControl& Run() { return *run_; }
    const RunControl& Run() const { return *run_; }
    RunListControl& List() { return *list_; }
    const RunListControl& List() const { return *list_; }
    RunStreaming& Streaming() { return *streaming_; }
    const RunStreaming& Streaming() const { return *streaming_; }
    SetupControl& Setup() { return *setup_; }
    const SetupControl& Setup() const { return *setup_; }
    // The message lamps, the status flags, the homing state and the poll's timers.
    StatusPoll& Poll() { return *poll_; }
    const StatusPoll& Poll() const { return *poll_; }
    // Manual control of the Manual tab's Axis page; it publishes the axis positions through
    // NoPositionPublisher until another publisher is set on it.
    ManualControl& Manual() { return *manual_; }
    // The bar-code reader, its labels and the automatic field selection.
    BarcodeStation& Barcode() { return *barcode_; }

    // ---- Start-up and shut-down ----------------------------------------------------------
    // The start-up after the window's own steps (about box, geometry): link, paths,
    // preferences, machine data, grids, message definitions, controller state, last run
    // list, poll. AppDir must be set.
    void Load();
    // Stop, half a second, "M44=0 M45=0".
    void Unload();
    // The window is to close: true at once when no run is under way, otherwise the operator's
    // answer to whether the run is to be stopped (No keeps the window and the run).
    bool MayClose();
    bool RunUnderWay() const;
    // A new main tab shows: the poll runs except on the System tab.
    void TabChanged(MainTab tab);
    MainTab Tab() const { return tab_; }
    // Every key of the window: records KeyPressed, carries out the station's actions (Start,
    // Stop, Hold, parking, Run Each Once, controller initialisation) and returns the whole
    // result so that the window does the rest (tabs, pages, focus, dialogs, manual keys).
    KeyResult KeyDown(int key, Qt::KeyboardModifiers mods, KeyContext ctx);
    KeyResult KeyUp(int key, Qt::KeyboardModifiers mods, KeyContext ctx);
    // The context for keys that the station knows by itself (tab, Start/Stop state).
    KeyContext BaseKeyContext() const;
    int KeyPressed() const { return run_->KeyPressed(); }

    const std::string& Title() const { return title_; }

    // Resolved directories (with a trailing separator; relative settings are taken from the
    // home directory).
    const std::string& ProgPath() const { return progPath_; }
    const std::string& FunPath() const { return funPath_; }
    const std::string& RListPath() const { return rListPath_; }
    void SetPaths(const std::string& programs, const std::string& functions,
                  const std::string& runLists);

    // Sees every command and control character sent ("^A" for code 1), for a log view.
    void SetCommandLog(std::function<void(const std::string&)> log) {
        doors_.SetCommandLog(std::move(log));
    }

    // ---- The run-state watchdog (timer, 1000 ms) -----------------------------------------
    // What the run waits for now, the entry and how far it moved.
    RunSnapshot RunState() const;
    // Names a run that has not moved for a few seconds (compile log and RunWaiting) and ends
    // a run that waits for nothing.
    void RunWatchTick();
    // The stall being reported, for the progress strip ("" while the run moves).
    const std::string& RunWaiting() const { return watchdog_.Waiting(); }
    // Seconds on a steady clock; tests set their own.
    void SetWatchClock(std::function<double()> clock) { watchClock_ = std::move(clock); }
    // A question to the operator is on screen.
    bool QuestionOpen() const { return doors_.QuestionOpen(); }

    // Removes PTALK1.CFG from the program directory (timer, 2000 ms).
    void KillPtalk1Tick();
    // Lets pending events run (the station's yield points); QCoreApplication::processEvents
    // unless replaced (tests drive ticks from here).
    void SetPumpHook(std::function<void()> hook);
    void PumpEvents();
    // The same for a wait that only ends on an event: blocks for the next event.
    void PumpWait();

  signals:
    void changed();         // any state shown by the window (buttons, flags, title)
    void messagesChanged(); // either message panel, the off-line notice, PlotColour
    void titleChanged();

  private:
    friend class StationDoors;

    void SetTitle(const std::string& title);
    std::string ResolveDir(const std::string& setting) const;
    void OpenLink();
    // The poll runs when no pause holds it and the tab rules let it.
    void PausePoll(bool on);
    void ApplyPollRules();

    ControllerLink& link_;
    OperatorPrompts& prompts_;
    CompileStatusLog log_;
    StationDoors doors_{*this};
    std::unique_ptr<CompilerSession> compiler_;
    // The parts, each built after the siblings it holds.
    RunButtons buttons_;
    TravelQuestions travel_{doors_};
    std::unique_ptr<RunListControl> list_;
    std::unique_ptr<StatusPoll> poll_;
    std::unique_ptr<SetupControl> setup_;
    std::unique_ptr<RunStreaming> streaming_;
    std::unique_ptr<RunControl> run_;
    std::unique_ptr<BarcodeStation> barcode_;
    std::unique_ptr<PositionPublisher> noPublisher_;
    std::unique_ptr<ManualHost> manualHost_;
    std::unique_ptr<ManualControl> manual_;

    std::function<void()> pump_;
    QTimer timerKillPtalk1_;
    QTimer watchTimer_;
    RunWatchdog watchdog_;
    std::function<double()> watchClock_;
    MainTab tab_ = MainTab::Automatic;
    std::string title_ = kTitle;
    std::string progPath_, funPath_, rListPath_;
    int pollPauses_ = 0;          // open PollPause scopes
    bool pollWasRunning_ = false; // the poll ran when the outermost pause began
    bool pollStarted_ = false;    // the poll was started at the end of Load
};

std::unique_ptr<BarcodeStation> MakeStationBarcode(Station& station);
std::unique_ptr<ManualHost> MakeStationManualHost(Station& station);

} // namespace kvn
