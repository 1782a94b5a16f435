#pragma once
// The station's single doors, as its parts see them: the controller link (every command goes
// through the command log), the operator (with the message poll paused around each
// question), the compiler and its log, the alarm, the station's yield points and the
// resolved directories. A part never reaches the link, the prompts or the compiler any other
// way.
#include <functional>
#include <string>

#include "controller/ControllerDialect.h"

namespace kvn {

class CompileStatusLog;
class CompilerSession;
class ControllerLink;
class Station;

inline constexpr const char* kTitle = "Korvane Machine Control";

class StationDoors {
  public:
    explicit StationDoors(Station& station) : s_(station) {}

    // The link: Send waits as long as the link's settings say, SendQuick at most the short
    // wait (the timers' calls, which must not hold the window).
    std::string Send(const std::string& command);
    std::string SendQuick(const std::string& command);
    std::string Send(Cmd command) { return Send(dialect::Text(command)); }
    std::string SendQuick(Cmd command) { return SendQuick(dialect::Text(command)); }
    // A control character acts at once on a controller that answers: the short wait. Returns
    // the reply.
    std::string ControlChar(int code);
    void DownloadFile(const std::string& path);
    bool LinkCallOk() const; // the last call was answered without error
    ControllerLink& Link();
    // Sees every command and control character sent ("^A" for code 1).
    void SetCommandLog(std::function<void(const std::string&)> log) {
        commandLog_ = std::move(log);
    }

    // The operator.
    void Message(const std::string& text, const std::string& title = {});
    bool AskYesNo(const std::string& text, const std::string& title);
    // 1 yes, 0 no, -1 cancel
    int AskYesNoCancel(const std::string& text, const std::string& title);
    // A question to the operator is on screen.
    bool QuestionOpen() const { return questionsOpen_ > 0; }
    // The message poll stays paused from PausePoll(true) to the matching PausePoll(false).
    void PausePoll(bool on);

    // Written to the compile log in red; it does not wait for the operator.
    void RaiseAlarm(const std::string& text);
    CompileStatusLog& Log();
    CompilerSession& Compiler();

    // Lets pending events run; PumpWait blocks for the next event.
    void PumpEvents();
    void PumpWait();

    const std::string& FunPath() const;
    const std::string& RListPath() const;
    void SetTitle(const std::string& title);

  private:
    void LogCommand(const std::string& text) {
        if (commandLog_) commandLog_(text);
    }

    Station& s_;
    std::function<void(const std::string&)> commandLog_;
    int questionsOpen_ = 0;
};

} // namespace kvn
