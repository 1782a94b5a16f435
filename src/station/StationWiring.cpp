// The station's wiring: one object implements every host interface of the parts, so that
// each part sees the link, the operator and its sibling parts only through the few functions
// it declares.

#include <chrono>

#include "barcode/BarcodeStation.h"
#include "compiler/CompilerSession.h"
#include "controller/ControllerLink.h"
#include "controller/OperatorPrompts.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"
#include "setup/ControllerInit.h"
#include "station/PollPause.h"
#include "station/Station.h"
#include "toolpath/CompileReport.h"

namespace kvn {

class Station::Wiring final : public StationDoors,
                              public StatusPollHost,
                              public ManualHost,
                              public SetupControlHost,
                              public RunListHost,
                              public RunStreamingHost,
                              public RunControlHost {
  public:
    explicit Wiring(Station& s) : s_(s) {}

    // ---- the doors ----
    std::string Send(const std::string& command) override {
        if (s_.commandLog_) s_.commandLog_(command);
        return s_.link_.GetResponse(command);
    }
    std::string SendQuick(const std::string& command) override {
        if (s_.commandLog_) s_.commandLog_(command);
        return s_.link_.GetResponse(command, CallWait::Short);
    }
    using StationDoors::Send;
    using StationDoors::SendQuick;
    // Control characters act at once on a controller that answers.
    void ControlChar(int code) override { ManualControlChar(code); }
    void DownloadFile(const std::string& path) override {
        if (s_.commandLog_) s_.commandLog_("download " + path);
        s_.link_.DownloadFile(path);
    }
    bool LinkCallOk() const override { return s_.link_.LastCall().Ok(); }
    ControllerLink& Link() override { return s_.link_; }

    // Counts the questions on screen: a run waiting for one waits for the operator.
    struct QuestionOpen {
        int& n;
        explicit QuestionOpen(int& count) : n(count) { ++n; }
        ~QuestionOpen() { --n; }
    };
    void Message(const std::string& text, const std::string& title) override {
        PollPause pause(*this);
        QuestionOpen open(s_.questionsOpen_);
        s_.prompts_.Message(text, title);
    }
    bool AskYesNo(const std::string& text, const std::string& title) override {
        PollPause pause(*this);
        QuestionOpen open(s_.questionsOpen_);
        return s_.prompts_.YesNo(text, title) == PromptAnswer::Yes;
    }
    int AskYesNoCancel(const std::string& text, const std::string& title) override {
        PollPause pause(*this);
        QuestionOpen open(s_.questionsOpen_);
        switch (s_.prompts_.YesNoCancel(text, title)) {
        case PromptAnswer::Yes:
            return 1;
        case PromptAnswer::No:
            return 0;
        default:
            return -1;
        }
    }
    void PausePoll(bool on) override { s_.PausePoll(on); }

    // An alarm does not wait for the operator (a run held for the link must go on by itself
    // when the link is back): it goes to the compile log, shown red, and stays readable there.
    void RaiseAlarm(const std::string& text) override {
        s_.log_.CmpMsg("RED");
        s_.log_.CmpMsg(text);
        emit s_.changed();
    }
    CompileStatusLog& Log() override { return s_.log_; }
    CompilerSession& Compiler() override { return *s_.compiler_; }

    void PumpEvents() override { s_.PumpEvents(); }
    void PumpWait() override { s_.PumpWait(); }
    const std::string& FunPath() const override { return s_.funPath_; }
    const std::string& RListPath() const override { return s_.rListPath_; }
    void SetTitle(const std::string& title) override { s_.SetTitle(title); }

    // ---- the status poll ----
    int PollTakeLinkError() override {
        const int n = s_.link_.Errors().PmacErrNum;
        s_.link_.Errors().PmacErrNum = 0;
        return n;
    }
    void PollLoadPendingItem() override { s_.list_->LoadPendingItem(); }
    void ControllerWasReset() override {
        s_.streaming_->ControllerWasReset();
        s_.setup_->LoadPMAC(kLoaderList);
    }
    void RestartRequested() override { s_.streaming_->RestartRequested(); }

    // ---- manual control ----
    // A controller that works answers every manual command at once; a frozen one must not
    // hold the window (and a held key's release) for the long time-out.
    std::string ManualSend(const std::string& command) override { return SendQuick(command); }
    bool ManualLinkOk() const override { return LinkCallOk(); }
    void ManualMessage(const std::string& text, const std::string& title) override {
        Message(text, title);
    }
    // The axis display asks every 50 ms: a controller that does not answer must not hold
    // the window for the long time-out.
    std::string ManualControlChar(int code) override {
        if (s_.commandLog_) s_.commandLog_(std::string("^") + static_cast<char>('@' + code));
        return s_.link_.SendControlChar(code, CallWait::Short);
    }
    const LimitsRec& ManualLimits() const override { return s_.setup_->Limits(); }
    const FieldOffsets& ManualOffsets() const override { return s_.compiler_->Machine().offsets; }
    double ManualResolution(int axis) const override { return s_.setup_->Resolution(axis); }
    bool ManualFrontRef() const override { return s_.setup_->Origin().FrontRef; }
    Rgb ManualPlotColour() const override { return s_.poll_->PlotColour(); }
    bool ManualStartEnabled() const override { return s_.run_->StartEnabled(); }
    bool ManualZAxisPresent() const override { return s_.run_->ZAxisPresent(); }
    void ManualSendLimits() override { s_.setup_->SendMachineLimits(); }

    // ---- the set-up ----
    void StopRun() override { s_.run_->Stop(); }
    void CheckZAxis() override { s_.run_->CheckZAxis(); }

    // ---- the run list ----
    bool RunOnce() const override { return s_.run_->RunOnce(); }
    bool RunUnderWay() const override { return s_.run_->StopEnabled(); }
    bool ListLocked() const override { return !s_.run_->LoadClearEnabled() || s_.run_->Starting(); }
    void SetStartEnabled(bool on) override { s_.run_->SetStartEnabled(on); }
    void NextEntryChosen(int row, int runRow) override {
        s_.streaming_->NextEntryChosen(row, runRow);
    }
    int NextEntryRow() const override { return s_.streaming_->State().NextRow; }

    // ---- the streaming ----
    bool StartEnabled() const override { return s_.run_->StartEnabled(); }
    void SetStopEnabled(bool on) override { s_.run_->SetStopEnabled(on); }
    int ParkingValue() const override { return s_.run_->ParkingValue(); }
    bool EnaCorr() const override { return s_.run_->EnaCorr(); }
    bool Starting() const override { return s_.run_->Starting(); }
    bool TravelAllows(const std::string& source, int field) override {
        return s_.run_->EntryTravelAllowed(source, field);
    }

    // ---- the run controls ----
    int KeyPressed() const override { return s_.keyPressed_; }
    void ClearKeyPressed() override { s_.keyPressed_ = 0; }

  private:
    Station& s_;
};

Station::Station(ControllerLink& link, OperatorPrompts& prompts, QObject* parent)
    : QObject(parent), link_(link), prompts_(prompts), wiring_(std::make_unique<Wiring>(*this)),
      compiler_(std::make_unique<CompilerSession>(log_)),
      poll_(std::make_unique<StatusPoll>(*wiring_, *wiring_)),
      setup_(std::make_unique<SetupControl>(*wiring_, *wiring_, *poll_)),
      list_(std::make_unique<RunListControl>(*wiring_, *wiring_)),
      streaming_(std::make_unique<RunStreaming>(*wiring_, *wiring_, *list_, *setup_)),
      run_(std::make_unique<RunControl>(*wiring_, *wiring_, *list_, *streaming_, *setup_, *poll_)) {
    connect(poll_.get(), &StatusPoll::messagesChanged, this, &Station::messagesChanged);
    connect(run_.get(), &RunControl::changed, this, &Station::changed);
    connect(list_.get(), &RunListControl::changed, this, &Station::changed);
    connect(streaming_.get(), &RunStreaming::changed, this, &Station::changed);
    watchTimer_.setInterval(1000);
    connect(&watchTimer_, &QTimer::timeout, this, &Station::RunWatchTick);
    watchClock_ = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    timerKillPtalk1_.setInterval(2000);
    connect(&timerKillPtalk1_, &QTimer::timeout, this, &Station::KillPtalk1Tick);
    log_.SetPumpHook([this] { PumpEvents(); });
    compiler_->SetPumpHook([this] { PumpEvents(); });
    AttachCompileReport(*compiler_); // each compilation logs its cycle time and travel findings
    barcode_ = MakeStationBarcode(*this);
    noPublisher_ = std::make_unique<NoPositionPublisher>();
    manual_ = std::make_unique<ManualControl>(static_cast<ManualHost&>(*wiring_), *noPublisher_);
    // A jog the link lost is stopped before anything else goes out on the new connection.
    link_.SetOpenedHook([this] { manual_->LinkReopened(); });
}

Station::~Station() {
    link_.SetOpenedHook({});
}

StationDoors& Station::Doors() {
    return *wiring_;
}

} // namespace kvn
