#pragma once
// The station: all state of the running system (the controller link, the grids, the run
// list and its streaming, the run controls, the status poll, the hand-over flags) and its
// timers, without a single widget. The window shows this object and forwards events to it.
//
// Every timer tick is a public function, so that tests drive the station without waiting
// on real timers. Every question to the operator goes through OperatorPrompts, with the
// message poll paused around it.
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "history/JobRecord.h"
#include "machine/MachineData.h"
#include "machine/MachineLimits.h"
#include "platform/Grid.h"
#include "log/CompileStatusLog.h"
#include "station/KeyMap.h"
#include "station/StatusPoll.h"

namespace kvn {

class ControllerLink;
class OperatorPrompts;
class CompilerSession;
class BarcodeStation;
struct StatusFlag;
enum class Cmd;

inline constexpr const char* kTitle = "Korvane Machine Control";

// The streaming variables (read-only for the window; the tests look at them).
struct StreamState {
    int StartRow = 0;
    int LoadRow = 0;
    int NextRow = 0;
    int LoadedRow = 0;
    bool LoadRequest = false;
    bool Streaming = false;
    int LineIndex = 0;
    int CurFld = 0;
    int NxtFld = 0;
    bool SingleField = false;
    bool ReStart = false;
    bool WaitingForCompiled = false; // a load waits for its compiled file (retried each tick)
    std::vector<std::string> CompiledLines; // entry 0 unused
    // What must still go into the rotary buffer, in order, before anything else: the
    // per-program parameters, the commands of program lines and the tail. A command leaves
    // the queue only once the controller has taken it.
    struct RotItem {
        std::string command;
        int line = 0; // index in CompiledLines it belongs to; 0 for the parameters
    };
    std::deque<RotItem> RotPending;
    bool LinkHeld = false;   // the link failed during the run: nothing goes out until it is back
    bool ResetM953 = false;  // "M953=0" is still owed after M953 read 1
    bool RotOpen = false;    // the controller took "close open rot" and no "close" since
};

class Station;
std::unique_ptr<BarcodeStation> MakeStationBarcode(Station& station);

class Station : public QObject, private StatusPollHost {
    Q_OBJECT
  public:
    // The link and the prompts outlive the station.
    Station(ControllerLink& link, OperatorPrompts& prompts, QObject* parent = nullptr);
    ~Station() override;

    ControllerLink& Link() { return link_; }
    OperatorPrompts& Prompts() { return prompts_; }
    CompilerSession& Compiler() { return *compiler_; }
    CompileStatusLog& Log() { return log_; }

    // ---- Start-up and shut-down ----------------------------------------------------------
    // The start-up after the window's own steps (about box, geometry): link, paths,
    // preferences, machine data, grids, message definitions, controller state, last run
    // list, poll. AppDir must be set.
    void Load();
    // Stop, half a second, "M44=0 M45=0".
    void Unload();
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
    int KeyPressed() const { return keyPressed_; }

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
        commandLog_ = std::move(log);
    }

    // ---- Timers ----------------------------------------------------------------------------
    void ToPmacTick();      // streaming, 1000 ms, from Start to Stop
    void KillPtalk1Tick();  // removes PTALK1.CFG from the program directory, 2000 ms
    bool ToPmacTimerActive() const { return toPmacTimer_.isActive(); }
    void SetToPmacTimerEnabled(bool on);
    // Lets pending events run (the station's yield points); QCoreApplication::processEvents
    // unless replaced (tests drive ticks from here).
    void SetPumpHook(std::function<void()> hook);
    void PumpEvents();

    // ---- Run controls ------------------------------------------------------------------------
    void Start();
    void Stop();
    void Hold();
    void SetParkX(bool on); // the click of the box: stores, sends "P80="
    void SetParkY(bool on);
    void SetRunOnce(bool on); // stores Preferences/RunEachOnce
    bool ParkX() const { return parkX_; }
    bool ParkY() const { return parkY_; }
    bool RunOnce() const { return runOnce_; }
    int ParkingValue() const { return (parkX_ ? 1 : 0) + (parkY_ ? 2 : 0); }
    bool EnaCorr() const { return enaCorr_; }
    void SetEnaCorr(bool on); // the click of the correctors box: stores, sends "I51="
    void CheckZAxis();
    bool ZAxisPresent() const { return zAxisPresent_; }
    bool HomingComplete() const;
    bool HomingAborted() const { return homingAborted_; }
    // The Compile button: compiles the active run-list entry after asking.
    void CompileButton();

    bool StartEnabled() const { return startEnabled_; }
    bool StopEnabled() const { return stopEnabled_; }
    bool LoadClearEnabled() const { return loadClearEnabled_; } // run-list Load and Clear
    void SetStartEnabled(bool on);
    bool CompileEnabled() const { return compileEnabled_; }

    // ---- Run list ----------------------------------------------------------------------------
    Grid& RunList() { return runList_; }
    const Grid& RunList() const { return runList_; }
    // Call after the window changed run-list cells or the active cell itself.
    void RunListEdited();
    int RunRow() const { return runRow_; }
    bool CheckList(bool ask);
    void LoadItem();
    void RowHeadingClicked(int row); // asks the window for the program selection dialog
    void EnterKeyDown();             // the same when the Path cell is empty
    void EnterKeyPress();            // LoadItem
    void CellLeft();                 // LoadItem
    void DeleteKey(bool shift);
    void InsertKey();
    void ClearButton();
    const std::string& LastFieldSent() const { return lastFieldSent_; }

    // Named run lists in the run-list directory.
    std::vector<std::string> RunListNames() const;
    bool LoadNamedList(const std::string& name);
    bool SaveNamedList(const std::string& name);
    // Asks once for all names; returns the number deleted.
    int DeleteNamedLists(const std::vector<std::string>& names);
    const std::string& LstName() const { return lstName_; }

    // ---- Hand-over flags --------------------------------------------------------------------
    bool BtnComp() const { return btnComp_; }
    bool ItemPending() const { return itemPending_; }
    void SetItemPending(bool on) { itemPending_ = on; }
    bool DialogOpen() const { return dialogOpen_; }
    void SetDialogOpen(bool on) { dialogOpen_ = on; }

    // The bar-code reader, its labels and the automatic field selection.
    BarcodeStation& Barcode() { return *barcode_; }

    const StreamState& Stream() const { return stream_; }
    void SetSingleField(bool on) { stream_.SingleField = on; }

    // ---- Status poll ---------------------------------------------------------------------------
    // The message lamps, the status flags, the homing state and the poll's timers.
    StatusPoll& Poll() { return *poll_; }
    const StatusPoll& Poll() const { return *poll_; }
    // The last alarm of the run or the link ("" none); it is also written to the compile log.
    const std::string& Alarm() const { return alarm_; }

    // ---- Machine data, limits, controller set-up ----------------------------------------------
    Grid& MacLims() { return macLims_; }
    const LimitsRec& Limits() const { return limits_; }
    // Texts of the machine-data boxes (the streaming sends three of them as typed).
    HorizontalData& MachineData() { return machineData_; }
    const OriginSettings& Origin() const { return origin_; }
    bool Compensation() const { return compensation_; }
    double Resolution(int axis) const { return resolution_[axis]; } // 0 X, 1 Y, 2 Z
    // Saves the limits grid, rebuilds the record, sends the limits and writes
    // "Limit_Parameters" (the focus leaving the limits grid, Start, set point).
    void SendMachineLimits();
    // Controller initialisation from a list file of the function directory; false (after a
    // message) when the list file is missing.
    bool LoadPMAC(const std::string& listName);
    void InitializeButton();
    void SimulateButton();

    // Function editor.
    std::vector<std::string> FunctionFiles() const;
    void FunctionLoad(const std::string& name);
    bool FunctionSave();
    void SetFunctionText(const std::string& text);
    const std::string& FunctionText() const { return functionText_; }
    const std::string& FunctionLoaded() const { return functionLoaded_; }
    bool FunctionChanged() const { return functionChanged_; }
    std::string FunctionCaption() const;

  signals:
    void changed();         // any state shown by the window (buttons, flags, title)
    void runListChanged();  // cells, colours, locks or the active cell of the run list
    void messagesChanged(); // either message panel, the off-line notice, PlotColour
    void titleChanged();
    void functionEditorChanged();
    void focusRunListRequested();
    void scrollRunListRequested(int row);
    void programDialogRequested(); // the program selection dialog for the active row
    void runListDialogRequested(bool saveMode);
    // Manual control's parts of Start, Stop and the keys.
    void releaseFreeAxesRequested();
    void jogStopRequested();
    // A run-list entry began streaming / ended (finished, stopped, interrupted, error).
    void jobStarted(const kvn::JobRecord& job);
    void jobEnded(const kvn::JobRecord& job);

  private:
    friend class PollPause;
    void InitTimers();
    // Link calls that must not hold the window: the status poll and streaming.
    std::string SendQuick(const std::string& command);
    bool LinkCallOk() const; // the last call was answered without error
    void RaiseAlarm(const std::string& text);
    // Streaming through a lost link: the queue goes out only as far as the controller takes
    // it; a run held for the link resumes or ends as interrupted when the link is back.
    bool FlushRot();
    bool OpenRot();
    void CloseRot();
    void HoldForLink(const std::string& during);
    bool ResumeAfterLinkLoss();
    void InterruptRun(const std::string& why);
    std::string RunPosition() const; // "entry R (PROG), line N"
    // The poll runs when no pause holds it and the tab rules let it.
    void ApplyPollRules();

    // What the status poll asks of the station.
    std::string PollSend(const std::string& command) override { return Send(command); }
    std::string PollSendQuick(const std::string& command) override { return SendQuick(command); }
    bool PollLinkConnected() override { return LinkConnected(); }
    void PollLinkConnect() override { LinkConnect(); }
    int PollTakeLinkError() override { return TakeLinkError(); }
    void PollPumpEvents() override { PumpEvents(); }
    void PollLoadPendingItem() override;
    bool PollDialogOpen() const override { return dialogOpen_; }
    void ControllerWasReset() override;
    void RestartRequested() override { stream_.ReStart = true; }
    std::string PollFunPath() const override { return funPath_; }

    // The link, the prompts and the compiler, each reached through one place.
    std::string Send(const std::string& command);
    std::string Send(Cmd command);
    std::string SendQuick(Cmd command);
    void ControlChar(int code);
    bool LinkConnected();
    void LinkConnect();
    int TakeLinkError(); // the pending error number (0 none), cleared
    void DownloadFile(const std::string& path);
    void Message(const std::string& text, const std::string& title = {});
    bool AskYesNo(const std::string& text, const std::string& title);
    int AskYesNoCancel(const std::string& text, const std::string& title); // 1 yes, 0 no, -1 cancel
    void CompileIfNeeded(const std::string& source, int field);
    void CompileProgram(const std::string& source, int field);
    bool TryLoadCompiled(const std::string& source, int field); // false while not current
    void OpenLink();

    // streaming steps
    enum class LoadOutcome { Done, Waiting, GaveUp };
    LoadOutcome LoadStep();
    void StreamStep();
    std::string JogSpeed(int axis) const;

    void MarkRow(int p);
    // A message naming the rows whose field code is none of the twelve (they never run).
    void ReportBadFieldCodes();
    // A row the load step could not load: a valid entry whose program is missing is named in
    // the compilation log at once. After a whole round of the list without a load the run
    // stops (true).
    bool RowPassedOver(int row, bool valid, const std::string& source);
    // The program of the entry whose compiled file a load waits for was deleted: the row is
    // passed over instead of waited for.
    LoadOutcome SkipVanishedEntry();
    void PumpWait();
    std::string ResolveDir(const std::string& setting) const;
    void SetStopEnabled(bool on);
    void SetLoadClearEnabled(bool on);
    void SetTitle(const std::string& title);
    void RestoreRunListDecor();

    ControllerLink& link_;
    OperatorPrompts& prompts_;
    std::unique_ptr<CompilerSession> compiler_;
    std::unique_ptr<BarcodeStation> barcode_;
    CompileStatusLog log_;
    std::function<void()> pump_;
    bool pumpReplaced_ = false;
    std::function<void(const std::string&)> commandLog_;
    std::string loadingSource_; // the entry whose compiled file a load waits for
    int loadingField_ = 0;

    QTimer toPmacTimer_, timerKillPtalk1_;

    MainTab tab_ = MainTab::Automatic;
    int keyPressed_ = 0;
    std::string title_ = kTitle;
    std::string progPath_, funPath_, rListPath_;

    // run controls
    bool startEnabled_ = false, stopEnabled_ = false, loadClearEnabled_ = true;
    bool compileEnabled_ = true;
    bool parkX_ = true, parkY_ = true, runOnce_ = false, enaCorr_ = false;
    bool homingAborted_ = false, zAxisPresent_ = false;
    bool btnComp_ = false;
    bool starting_ = false; // inside Start
    bool startCancelled_ = false; // Stop pressed while Start still works
    int rowsPassedOver_ = 0;      // rows tried since the last load

    // run list
    Grid runList_;
    int runRow_ = 0;
    std::string lastFieldSent_;
    std::string lstName_;
    bool itemPending_ = false;
    bool dialogOpen_ = false;

    StreamState stream_;

    std::unique_ptr<StatusPoll> poll_;

    // machine data
    Grid macLims_;
    LimitsRec limits_;
    HorizontalData machineData_;
    OriginSettings origin_;
    bool compensation_ = false;
    double resolution_[3] = {10, 10, 10};

    // function editor
    std::string functionLoaded_, functionText_;
    bool functionChanged_ = false;

    std::string alarm_;
    int pollPauses_ = 0;       // open PollPause scopes
    bool pollStarted_ = false; // the poll was started at the end of Load
};

} // namespace kvn
