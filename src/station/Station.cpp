/*
 * Composes the station's parts and wires their signals upward, runs start-up and shut-down,
 * decides when the message poll runs, and drives a once-a-second watchdog over the run state. The
 * constructor builds each part after the siblings it holds, then forwards the poll, run, list and
 * streaming signals to the station's own changed and messagesChanged. Load runs once and sets
 * pollStarted_, which switches PausePoll from restoring the pre-pause state to applying the tab
 * rules. Every yield goes through PumpEvents or PumpWait, which a test hook can replace. KeyDown
 * and KeyUp map keys and carry out only the station-level actions.
 */
#include "station/Station.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <optional>

#include "barcode/BarcodeStation.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"
#include "runlist/RunList.h"
#include "setup/ControllerInit.h"
#include "station/PollPause.h"
#include "toolpath/CompileReport.h"
#include "util/GridCells.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

// Members initialise in declaration order, so each part receives siblings that already exist;
// reordering the unique_ptr members in Station.h would dereference a part not yet built.
Station::Station(ControllerLink& link, OperatorPrompts& prompts, QObject* parent)
    : QObject(parent), link_(link), prompts_(prompts),
      compiler_(std::make_unique<CompilerSession>(log_)),
      list_(std::make_unique<RunListControl>(doors_, buttons_)),
      poll_(std::make_unique<StatusPoll>(doors_, *list_)),
      setup_(std::make_unique<SetupControl>(doors_, *poll_)),
      streaming_(std::make_unique<RunStreaming>(doors_, buttons_, travel_, *list_, *setup_)),
      run_(std::make_unique<RunControl>(doors_, buttons_, travel_, *list_, *streaming_, *setup_,
                                        *poll_)) {
    connect(poll_.get(), &StatusPoll::messagesChanged, this, &Station::messagesChanged);
    // A reset controller loses the run it held and is initialised again.
    connect(poll_.get(), &StatusPoll::controllerWasReset, this, [this] {
        streaming_->ControllerWasReset();
        setup_->LoadPMAC(kLoaderList);
    });
    connect(poll_.get(), &StatusPoll::restartRequested, streaming_.get(),
            &RunStreaming::RestartRequested);
    connect(run_.get(), &RunControl::changed, this, &Station::changed);
    connect(list_.get(), &RunListControl::changed, this, &Station::changed);
    connect(streaming_.get(), &RunStreaming::changed, this, &Station::changed);
    watchTimer_.setInterval(1000);
    connect(&watchTimer_, &QTimer::timeout, this, &Station::RunWatchTick);
    // The default clock is steady-clock seconds; SetWatchClock replaces it so tests control the
    // watchdog's time.
    watchClock_ = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    timerKillPtalk1_.setInterval(2000);
    connect(&timerKillPtalk1_, &QTimer::timeout, this, &Station::KillPtalk1Tick);
    // Both the log and the compiler yield through the station, so a test pump hook covers their
    // waits as well.
    log_.SetPumpHook([this] { PumpEvents(); });
    compiler_->SetPumpHook([this] { PumpEvents(); });
    AttachCompileReport(*compiler_); // each compilation logs its cycle time and travel findings
    // These factories take the whole Station, so they run in the body; manual_ needs manualHost_
    // and noPublisher_ first.
    barcode_ = MakeStationBarcode(*this);
    noPublisher_ = std::make_unique<NoPositionPublisher>();
    manualHost_ = MakeStationManualHost(*this);
    manual_ = std::make_unique<ManualControl>(*manualHost_, *noPublisher_);
    // A jog the link lost is stopped before anything else goes out on the new connection.
    link_.SetOpenedHook([this] { manual_->LinkReopened(); });
}

Station::~Station() {
    // The link outlives the station, so the hook is cleared to keep it from calling into a
    // destroyed manual_.
    link_.SetOpenedHook({});
}

PollPause::PollPause(StationDoors& doors) : doors_(doors) {
    // A scope object: the poll stays paused from construction to destruction, and nested scopes
    // stack through the count in Station::PausePoll.
    doors_.PausePoll(true);
}

PollPause::PollPause(Station& station) : PollPause(station.Doors()) {}

PollPause::~PollPause() {
    doors_.PausePoll(false);
}

// Tabs clicked while the poll was paused count: the poll ends in the state the tab rules give,
// not in the one it had before the pause.
void Station::PausePoll(bool on) {
    // Example: two nested pauses before Load finishes. The first records whether the poll ran;
    // both switch it off. The inner release leaves the count at 1 and changes nothing; the outer
    // one brings it to 0 and restores the recorded state. After Load, each release applies the tab
    // rules instead, which keep the poll off while any pause is still open.
    if (on) {
        if (pollPauses_++ == 0) pollWasRunning_ = poll_->TimerMsgActive();
        poll_->SetTimerMsgEnabled(false);
        return;
    }
    --pollPauses_;
    if (pollStarted_)
        ApplyPollRules();
    else if (pollPauses_ == 0 && pollWasRunning_)
        poll_->SetTimerMsgEnabled(true);
}

void Station::ApplyPollRules() {
    // The poll runs only when no pause is open and the System tab is not shown.
    poll_->SetTimerMsgEnabled(pollPauses_ == 0 && tab_ != MainTab::System);
}

// ---- pumping --------------------------------------------------------------------------------

void Station::SetPumpHook(std::function<void()> hook) {
    pump_ = std::move(hook);
}

void Station::PumpEvents() {
    if (pump_)
        pump_();
    else
        QCoreApplication::processEvents();
}

// A wait that only ends on an event: block for the next one rather than spin.
void Station::PumpWait() {
    if (pump_)
        pump_();
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// ---- state ----------------------------------------------------------------------------------

void Station::SetTitle(const std::string& title) {
    // changed is only emitted when the title really differs.
    if (title_ == title) return;
    title_ = title;
    emit titleChanged();
}

// Directory settings may be relative to the home directory (the demo home is).
std::string Station::ResolveDir(const std::string& setting) const {
    // A blank setting gives an empty path, which KillPtalk1Tick treats as no directory; a relative
    // one is taken from AppDir, and the result always ends in a separator.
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

void Station::KillPtalk1Tick() {
    if (!progPath_.empty()) KillPtalk1(progPath_);
}

void Station::OpenLink() {
    // The poll stays off while the link starts up, so that no timer call reaches a half-open link.
    PollPause pause(*this);
    link_.StartUp(prompts_);
}

// ---- start-up and shut-down -----------------------------------------------------------------

void Station::Load() {
    std::error_code ec;
    // A failure to change directory is ignored; the error code only keeps it from throwing.
    std::filesystem::current_path(AppDir(), ec); // run-list paths may be relative to it
    timerKillPtalk1_.start();
    streaming_->CloseJobsLeftOpen();
    // The link is opened before anything is sent, and the set-up is loaded before the status flags
    // decide on controller initialisation and stopping a program left running.
    OpenLink();
    SetPaths(ProgramsPath(), FunctionsPath(), RunListsPath());
    run_->LoadPreferences();
    setup_->Load();
    // The comparison ignores case.
    if (IEquals(ReadIni("StartUp", "Motion"), "Simulate"))
        SetTitle(std::string(kTitle) + "   Simulated Motion");
    compiler_->LoadMachine();
    poll_->SetMessages();

    if (poll_->FlagOn(flags::InitialisationNeeded)) setup_->LoadPMAC(kLoaderList);
    if (poll_->FlagOn(flags::ProgramRunning)) run_->Stop();
    run_->CheckZAxis();

    list_->LoadLast();
    list_->ReportBadFieldCodes();
    // Start is enabled only when the last run list passes its check.
    if (list_->CheckList(false)) run_->SetStartEnabled(true);
    // Set before the poll timer starts, so every later pause release uses the tab rules.
    pollStarted_ = true;
    poll_->SetTimerMsgEnabled(true);
    watchTimer_.start();
    barcode_->StartUp();
    emit changed();
}

void Station::Unload() {
    run_->Stop();
    // The run gets half a second to stop before the outputs are switched off and the timers end.
    Wait(0.5f);
    Doors().Send(Cmd::SwitchOffOutputs);
    streaming_->SetTimerEnabled(false);
    poll_->StopTimers();
    timerKillPtalk1_.stop();
    watchTimer_.stop();
}

// ---- the run-state watchdog -----------------------------------------------------------------

RunSnapshot Station::RunState() const {
    RunSnapshot s;
    const RunWait streaming = streaming_->Wait();
    const RunWait start = run_->StartWait();
    const bool underWay =
        streaming != RunWait::None || start != RunWait::None || run_->StopEnabled();
    // A run not under way returns the default snapshot.
    if (!underWay) return s;
    // Precedence: an open question means the run waits for the operator, then a real streaming
    // wait, then a start wait, otherwise Nothing.
    if (doors_.QuestionOpen())
        s.wait = RunWait::Operator;
    else if (streaming != RunWait::None && streaming != RunWait::Nothing)
        s.wait = streaming;
    else if (start != RunWait::None)
        s.wait = start;
    else
        s.wait = RunWait::Nothing; // Stop is enabled or the timer runs, and nothing is to come
    const StreamState& st = streaming_->State();
    // Row and program are only filled while the streaming timer runs with a loaded row above 0.
    if (streaming_->TimerActive() && st.LoadedRow > 0) {
        s.row = st.LoadedRow;
        s.program = Trim(list_->Cells().Text(s.row, ColProgram));
    }
    // Anything that moves: lines taken and counts read, compile messages, homing bits.
    s.moves = streaming_->Moves() * 1000003u + log_.Text().size() * 31u +
              static_cast<std::uint64_t>(poll_->HomedMask());
    return s;
}

void Station::RunWatchTick() {
    // The waiting text is compared before and after, so changed is only emitted when the progress
    // strip would change.
    const std::string before = watchdog_.Waiting();
    const RunSnapshot state = RunState();
    const std::optional<std::string> report = watchdog_.Check(state, watchClock_());
    // A dead run is stopped and an alarm raised; a mere stall is logged unless it waits for the
    // operator, whose question already explains it.
    if (report && watchdog_.Dead()) {
        // Nothing is going to move this run any more: it ends, and says so.
        run_->Stop();
        Doors().RaiseAlarm(*report);
    } else if (report && state.wait != RunWait::Operator) {
        log_.CmpMsg(*report);
    }
    if (watchdog_.Waiting() != before) emit changed();
}

bool Station::RunUnderWay() const {
    // Any of the three counts: Stop enabled, a start in progress, or the streaming timer running.
    return run_->StopEnabled() || run_->Starting() || streaming_->TimerActive();
}

bool Station::MayClose() {
    // The question runs with the poll paused and counted as open.
    if (!RunUnderWay()) return true;
    return Doors().AskYesNo("A run is under way. Stop it and close " + std::string(kTitle) + "?",
                            kTitle);
}

void Station::TabChanged(MainTab tab) {
    // tab_ is stored first because ApplyPollRules reads it.
    tab_ = tab;
    // While a pause holds the poll, its end applies the rules for the tab shown then.
    ApplyPollRules();
    if (tab == MainTab::Automatic) emit list_->focusRunListRequested();
    PumpEvents();
}

KeyContext Station::BaseKeyContext() const {
    KeyContext c;
    c.tab = tab_;
    c.startEnabled = run_->StartEnabled();
    c.stopEnabled = run_->StopEnabled();
    c.loadEnabled = run_->LoadClearEnabled();
    return c;
}

KeyResult Station::KeyDown(int key, Qt::KeyboardModifiers mods, KeyContext ctx) {
    // KeyPressed is recorded before mapping, and the enable states are refreshed because the
    // caller's context may be stale.
    run_->SetKeyPressed(key);
    ctx.startEnabled = run_->StartEnabled();
    ctx.stopEnabled = run_->StopEnabled();
    ctx.loadEnabled = run_->LoadClearEnabled();
    const KeyResult r = MapKeyDown(ctx, key, mods);
    RunControl& run = *run_;
    for (KeyAction a : r.actions) {
        switch (a) {
        case KeyAction::FocusRunList:
            emit list_->focusRunListRequested();
            break;
        case KeyAction::ToggleRunOnce:
            run.SetRunOnce(!run.RunOnce());
            break;
        case KeyAction::InitController:
            setup_->InitializeButton();
            break;
        case KeyAction::Start:
            run.Start();
            break;
        case KeyAction::Stop:
            run.Stop();
            break;
        case KeyAction::Hold:
            run.Hold();
            break;
        case KeyAction::ToggleParkX:
            run.SetParkX(!run.ParkX());
            break;
        case KeyAction::ToggleParkY:
            run.SetParkY(!run.ParkY());
            break;
        case KeyAction::LoadRunListDialog:
            emit list_->runListDialogRequested(false);
            break;
        case KeyAction::SaveRunListDialog:
            emit list_->runListDialogRequested(true);
            break;
        // Tabs, pages, focus, dialogs and manual keys are left to the window through the returned
        // result.
        default:
            break; // the window's own
        }
    }
    return r;
}

KeyResult Station::KeyUp(int key, Qt::KeyboardModifiers mods, KeyContext ctx) {
    // Only the Start and Stop states are refreshed here; a mapped JogStop goes out through the
    // run's signal.
    ctx.startEnabled = run_->StartEnabled();
    ctx.stopEnabled = run_->StopEnabled();
    const KeyResult r = MapKeyUp(ctx, key, mods);
    if (r.Has(KeyAction::JogStop)) emit run_->jogStopRequested();
    return r;
}

} // namespace kvn
