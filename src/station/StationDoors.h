#pragma once
// The station's single doors, as its parts see them: the controller link (every command goes
// through the command log), the operator (with the message poll paused around each
// question), the compiler and its log, the alarm, the station's yield points and the
// resolved directories. The station implements it; a part never reaches the link, the prompts
// or the compiler any other way.
#include <string>

#include "controller/ControllerDialect.h"

namespace kvn {

class CompileStatusLog;
class CompilerSession;
class ControllerLink;

inline constexpr const char* kTitle = "Korvane Machine Control";

class StationDoors {
  public:
    virtual ~StationDoors() = default;

    // The link: Send waits as long as the link's settings say, SendQuick at most the short
    // wait (the timers' calls, which must not hold the window).
    virtual std::string Send(const std::string& command) = 0;
    virtual std::string SendQuick(const std::string& command) = 0;
    std::string Send(Cmd command) { return Send(dialect::Text(command)); }
    std::string SendQuick(Cmd command) { return SendQuick(dialect::Text(command)); }
    virtual void ControlChar(int code) = 0;
    virtual void DownloadFile(const std::string& path) = 0;
    virtual bool LinkCallOk() const = 0; // the last call was answered without error
    virtual ControllerLink& Link() = 0;

    // The operator.
    virtual void Message(const std::string& text, const std::string& title = {}) = 0;
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
    // 1 yes, 0 no, -1 cancel
    virtual int AskYesNoCancel(const std::string& text, const std::string& title) = 0;
    // The message poll stays paused from PausePoll(true) to the matching PausePoll(false).
    virtual void PausePoll(bool on) = 0;

    // Written to the compile log in red; it does not wait for the operator.
    virtual void RaiseAlarm(const std::string& text) = 0;
    virtual CompileStatusLog& Log() = 0;
    virtual CompilerSession& Compiler() = 0;

    // Lets pending events run; PumpWait blocks for the next event.
    virtual void PumpEvents() = 0;
    virtual void PumpWait() = 0;

    virtual const std::string& FunPath() const = 0;
    virtual const std::string& RListPath() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
};

} // namespace kvn
