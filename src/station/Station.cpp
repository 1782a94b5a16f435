#include "station/Station.h"

#include <QCoreApplication>

#include <filesystem>

#include "barcode/BarcodeStation.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "machine/LimitsGrid.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "runlist/RunList.h"
#include "runlist/RunListFiles.h"
#include "setup/ControllerInit.h"
#include "station/PollPause.h"
#include "util/GridCells.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

PollPause::PollPause(Station& station)
    : station_(station), wasRunning_(station.Poll().TimerMsgActive()) {
    ++station_.pollPauses_;
    station_.Poll().SetTimerMsgEnabled(false);
}

// Tabs clicked while the poll was paused count: the poll ends in the state the tab rules give,
// not in the one it had before the pause.
PollPause::~PollPause() {
    --station_.pollPauses_;
    if (station_.pollStarted_)
        station_.ApplyPollRules();
    else if (wasRunning_)
        station_.Poll().SetTimerMsgEnabled(true);
}

void Station::ApplyPollRules() {
    poll_->SetTimerMsgEnabled(pollPauses_ == 0 && tab_ != MainTab::System);
}

void Station::InitTimers() {
    toPmacTimer_.setInterval(1000);
    timerKillPtalk1_.setInterval(2000);
    connect(&toPmacTimer_, &QTimer::timeout, this, &Station::ToPmacTick);
    connect(&timerKillPtalk1_, &QTimer::timeout, this, &Station::KillPtalk1Tick);

    runList_ = MakeRunListGrid();
    macLims_ = MakeLimitsGrid();
    log_.SetPumpHook([this] { PumpEvents(); });
}

// ---- pumping --------------------------------------------------------------------------------

void Station::SetPumpHook(std::function<void()> hook) {
    pump_ = std::move(hook);
    pumpReplaced_ = static_cast<bool>(pump_);
}

void Station::PumpEvents() {
    if (pumpReplaced_)
        pump_();
    else
        QCoreApplication::processEvents();
}

// A wait that only ends on an event: block for the next one rather than spin.
void Station::PumpWait() {
    if (pumpReplaced_)
        pump_();
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// ---- timers ---------------------------------------------------------------------------------

void Station::SetToPmacTimerEnabled(bool on) {
    if (on == toPmacTimer_.isActive()) return;
    if (on)
        toPmacTimer_.start();
    else
        toPmacTimer_.stop();
    emit changed();
}

// ---- state ----------------------------------------------------------------------------------

void Station::SetStartEnabled(bool on) {
    if (startEnabled_ == on) return;
    startEnabled_ = on;
    emit changed();
}

void Station::SetStopEnabled(bool on) {
    if (stopEnabled_ == on) return;
    stopEnabled_ = on;
    emit changed();
}

void Station::SetLoadClearEnabled(bool on) {
    if (loadClearEnabled_ == on) return;
    loadClearEnabled_ = on;
    emit changed();
}

void Station::SetTitle(const std::string& title) {
    if (title_ == title) return;
    title_ = title;
    emit titleChanged();
}

// Directory settings may be relative to the home directory (the demo home is).
std::string Station::ResolveDir(const std::string& setting) const {
    if (Trim(setting).empty()) return {};
    std::string p = HostPath(Trim(setting));
    if (!std::filesystem::path(p).is_absolute()) p = AppDir() + p;
    return AddBackslash(p);
}

void Station::SetPaths(const std::string& programs, const std::string& functions,
                       const std::string& runLists) {
    progPath_ = ResolveDir(programs);
    funPath_ = ResolveDir(functions);
    rListPath_ = ResolveDir(runLists);
    emit changed();
}

// ---- the status poll's host ---------------------------------------------------------------

void Station::PollLoadPendingItem() {
    if (!itemPending_) return;
    LoadItem();
    itemPending_ = false;
}

void Station::ControllerWasReset() {
    // A run the controller held is gone with it.
    if (toPmacTimer_.isActive() &&
        (stream_.Streaming || stream_.LinkHeld || !stream_.RotPending.empty()))
        InterruptRun("The controller was reset");
    LoadPMAC(kLoaderList);
}

// ---- start-up and shut-down -----------------------------------------------------------------

void Station::Load() {
    std::error_code ec;
    std::filesystem::current_path(AppDir(), ec); // run-list paths may be relative to it
    timerKillPtalk1_.start();
    OpenLink();
    macLims_.SetColHidden(1, true);
    macLims_.SetColHidden(2, true);
    SetPaths(ProgramsPath(), FunctionsPath(), RunListsPath());

    // A stored box value that differs from the window's default runs the box's click, so the
    // controller hears about it.
    const bool px = LeadNum(ReadIni("Preferences", "ParkX")) != 0;
    if (px != parkX_) SetParkX(px);
    const bool py = LeadNum(ReadIni("Preferences", "ParkY")) != 0;
    if (py != parkY_) SetParkY(py);
    const bool corr = LeadNum(ReadIni("Preferences", "EnableCorrectors")) != 0;
    if (corr != enaCorr_) SetEnaCorr(corr);

    machineData_ = ReadMachineData();
    resolution_[0] = EncoderResolution('X');
    resolution_[1] = EncoderResolution('Y');
    resolution_[2] = EncoderResolution('Z');
    origin_ = ReadOriginSettings();
    runOnce_ = LeadNum(ReadIni("Preferences", "RunEachOnce")) != 0;
    compensation_ = CompensationEnabled();
    if (IEquals(ReadIni("StartUp", "Motion"), "Simulate"))
        SetTitle(std::string(kTitle) + "   Simulated Motion");

    limits_ = LoadLimits(macLims_, AppDir() + "MachineLimits");
    compiler_->LoadMachine();
    poll_->SetMessages();

    if (poll_->FlagOn(flags::InitialisationNeeded)) LoadPMAC(kLoaderList);
    if (poll_->FlagOn(flags::ProgramRunning)) Stop();
    CheckZAxis();

    if (!rListPath_.empty()) LoadGridFile(runList_, rListPath_ + kLastListName);
    RestoreRunListDecor();
    emit runListChanged();
    ReportBadFieldCodes();
    if (CheckList(false)) SetStartEnabled(true);
    pollStarted_ = true;
    poll_->SetTimerMsgEnabled(true);
    barcode_->StartUp();
    emit changed();
}

void Station::Unload() {
    Stop();
    Wait(0.5f);
    Send(Cmd::SwitchOffOutputs);
    toPmacTimer_.stop();
    poll_->StopTimers();
    timerKillPtalk1_.stop();
}

void Station::TabChanged(MainTab tab) {
    tab_ = tab;
    // While a pause holds the poll, its end applies the rules for the tab shown then.
    ApplyPollRules();
    if (tab == MainTab::Automatic) emit focusRunListRequested();
    PumpEvents();
}

KeyContext Station::BaseKeyContext() const {
    KeyContext c;
    c.tab = tab_;
    c.startEnabled = startEnabled_;
    c.stopEnabled = stopEnabled_;
    c.loadEnabled = loadClearEnabled_;
    return c;
}

KeyResult Station::KeyDown(int key, Qt::KeyboardModifiers mods, KeyContext ctx) {
    keyPressed_ = key;
    ctx.startEnabled = startEnabled_;
    ctx.stopEnabled = stopEnabled_;
    ctx.loadEnabled = loadClearEnabled_;
    const KeyResult r = MapKeyDown(ctx, key, mods);
    for (KeyAction a : r.actions) {
        switch (a) {
        case KeyAction::FocusRunList:
            emit focusRunListRequested();
            break;
        case KeyAction::ToggleRunOnce:
            SetRunOnce(!runOnce_);
            break;
        case KeyAction::InitController:
            InitializeButton();
            break;
        case KeyAction::Start:
            Start();
            break;
        case KeyAction::Stop:
            Stop();
            break;
        case KeyAction::Hold:
            Hold();
            break;
        case KeyAction::ToggleParkX:
            SetParkX(!parkX_);
            break;
        case KeyAction::ToggleParkY:
            SetParkY(!parkY_);
            break;
        case KeyAction::LoadRunListDialog:
            emit runListDialogRequested(false);
            break;
        case KeyAction::SaveRunListDialog:
            emit runListDialogRequested(true);
            break;
        default:
            break; // the window's own
        }
    }
    return r;
}

KeyResult Station::KeyUp(int key, Qt::KeyboardModifiers mods, KeyContext ctx) {
    ctx.startEnabled = startEnabled_;
    ctx.stopEnabled = stopEnabled_;
    const KeyResult r = MapKeyUp(ctx, key, mods);
    if (r.Has(KeyAction::JogStop)) emit jogStopRequested();
    return r;
}

} // namespace kvn
