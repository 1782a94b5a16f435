// The station's doors: every command through the command log, every question with the message
// poll paused and counted, alarms into the compile log.
#include "station/StationDoors.h"

#include "controller/ControllerLink.h"
#include "controller/OperatorPrompts.h"
#include "log/CompileStatusLog.h"
#include "station/PollPause.h"
#include "station/Station.h"

namespace kvn {

std::string StationDoors::Send(const std::string& command) {
    LogCommand(command);
    return s_.link_.GetResponse(command);
}

std::string StationDoors::SendQuick(const std::string& command) {
    LogCommand(command);
    return s_.link_.GetResponse(command, CallWait::Short);
}

// The axis display asks every 50 ms: a controller that does not answer must not hold the
// window for the long time-out.
std::string StationDoors::ControlChar(int code) {
    LogCommand(std::string("^") + static_cast<char>('@' + code));
    return s_.link_.SendControlChar(code, CallWait::Short);
}

void StationDoors::DownloadFile(const std::string& path) {
    LogCommand("download " + path);
    s_.link_.DownloadFile(path);
}

bool StationDoors::LinkCallOk() const {
    return s_.link_.LastCall().Ok();
}

ControllerLink& StationDoors::Link() {
    return s_.link_;
}

namespace {
// Counts the questions on screen: a run waiting for one waits for the operator.
struct QuestionOnScreen {
    int& n;
    explicit QuestionOnScreen(int& count) : n(count) { ++n; }
    ~QuestionOnScreen() { --n; }
    QuestionOnScreen(const QuestionOnScreen&) = delete;
    QuestionOnScreen& operator=(const QuestionOnScreen&) = delete;
};
} // namespace

void StationDoors::Message(const std::string& text, const std::string& title) {
    PollPause pause(*this);
    QuestionOnScreen open(questionsOpen_);
    s_.prompts_.Message(text, title);
}

bool StationDoors::AskYesNo(const std::string& text, const std::string& title) {
    PollPause pause(*this);
    QuestionOnScreen open(questionsOpen_);
    return s_.prompts_.YesNo(text, title) == PromptAnswer::Yes;
}

int StationDoors::AskYesNoCancel(const std::string& text, const std::string& title) {
    PollPause pause(*this);
    QuestionOnScreen open(questionsOpen_);
    switch (s_.prompts_.YesNoCancel(text, title)) {
    case PromptAnswer::Yes:
        return 1;
    case PromptAnswer::No:
        return 0;
    default:
        return -1;
    }
}

void StationDoors::PausePoll(bool on) {
    s_.PausePoll(on);
}

// An alarm does not wait for the operator (a run held for the link must go on by itself when
// the link is back): it goes to the compile log, shown red, and stays readable there.
void StationDoors::RaiseAlarm(const std::string& text) {
    s_.log_.CmpMsg("RED");
    s_.log_.CmpMsg(text);
    emit s_.changed();
}

CompileStatusLog& StationDoors::Log() {
    return s_.log_;
}

CompilerSession& StationDoors::Compiler() {
    return *s_.compiler_;
}

void StationDoors::PumpEvents() {
    s_.PumpEvents();
}

void StationDoors::PumpWait() {
    s_.PumpWait();
}

const std::string& StationDoors::FunPath() const {
    return s_.funPath_;
}

const std::string& StationDoors::RListPath() const {
    return s_.rListPath_;
}

void StationDoors::SetTitle(const std::string& title) {
    s_.SetTitle(title);
}

} // namespace kvn
