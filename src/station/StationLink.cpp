// The station's single doors to the controller link, the operator and the compiler.
#include "barcode/BarcodeStation.h"
#include "compiler/CompilerSession.h"
#include "controller/ControllerDialect.h"
#include "controller/ControllerLink.h"
#include "controller/OperatorPrompts.h"
#include "station/PollPause.h"
#include "station/Station.h"

namespace kvn {

Station::Station(ControllerLink& link, OperatorPrompts& prompts, QObject* parent)
    : QObject(parent), link_(link), prompts_(prompts),
      compiler_(std::make_unique<CompilerSession>(log_)),
      poll_(std::make_unique<StatusPoll>(static_cast<StatusPollHost&>(*this))) {
    connect(poll_.get(), &StatusPoll::messagesChanged, this, &Station::messagesChanged);
    InitTimers();
    compiler_->SetPumpHook([this] { PumpEvents(); });
    barcode_ = MakeStationBarcode(*this);
}

Station::~Station() = default;

std::string Station::Send(const std::string& command) {
    if (commandLog_) commandLog_(command);
    return link_.GetResponse(command);
}

std::string Station::Send(Cmd command) {
    return Send(dialect::Text(command));
}

std::string Station::SendQuick(Cmd command) {
    return SendQuick(dialect::Text(command));
}

std::string Station::SendQuick(const std::string& command) {
    if (commandLog_) commandLog_(command);
    return link_.GetResponse(command, CallWait::Short);
}

bool Station::LinkCallOk() const {
    return link_.LastCall().Ok();
}

// Control characters act at once on a controller that answers.
void Station::ControlChar(int code) {
    if (commandLog_) commandLog_(std::string("^") + static_cast<char>('@' + code));
    link_.SendControlChar(code, CallWait::Short);
}

// An alarm does not wait for the operator (a run held for the link must go on by itself when
// the link is back): it goes to the compile log, shown red, and stays readable there.
void Station::RaiseAlarm(const std::string& text) {
    alarm_ = text;
    log_.CmpMsg("RED");
    log_.CmpMsg(text);
    emit changed();
}

void Station::DownloadFile(const std::string& path) {
    if (commandLog_) commandLog_("download " + path);
    link_.DownloadFile(path);
}

void Station::KillPtalk1Tick() {
    if (!progPath_.empty()) KillPtalk1(progPath_);
}

bool Station::LinkConnected() {
    return link_.IsConnected();
}

// From the timers: a step that never waits for a controller that does not answer.
void Station::LinkConnect() {
    link_.TryConnect();
}

int Station::TakeLinkError() {
    const int n = link_.Errors().PmacErrNum;
    link_.Errors().PmacErrNum = 0;
    return n;
}

void Station::OpenLink() {
    PollPause pause(*this);
    link_.StartUp(prompts_);
}

void Station::Message(const std::string& text, const std::string& title) {
    PollPause pause(*this);
    prompts_.Message(text, title);
}

bool Station::AskYesNo(const std::string& text, const std::string& title) {
    PollPause pause(*this);
    return prompts_.YesNo(text, title) == PromptAnswer::Yes;
}

int Station::AskYesNoCancel(const std::string& text, const std::string& title) {
    PollPause pause(*this);
    switch (prompts_.YesNoCancel(text, title)) {
    case PromptAnswer::Yes:
        return 1;
    case PromptAnswer::No:
        return 0;
    default:
        return -1;
    }
}

void Station::CompileIfNeeded(const std::string& source, int field) {
    compiler_->CompileIfNeeded(source, field);
}

void Station::CompileProgram(const std::string& source, int field) {
    compiler_->CompileProgram(source, field);
}

bool Station::TryLoadCompiled(const std::string& source, int field) {
    auto lines = compiler_->LoadCompiled(source, field);
    if (!lines) return false;
    stream_.CompiledLines = std::move(*lines);
    return true;
}

} // namespace kvn
