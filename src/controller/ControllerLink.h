#pragma once
// The only connection to the controller. Commands and control characters go out through the
// transport chosen in the settings; every call is synchronous and returns within the
// configured time-out. Communication errors and error replies are reported through the error
// event, which fills PmacError and PmacErrNum; the call still returns the reply it got.
#include "controller/LinkSettings.h"
#include "controller/LinkTransport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

class OperatorPrompts;
class VirtualTransport;
namespace sim {
class VirtualController;
class SimPacer;
struct FaultPlan;
} // namespace sim

// Error numbers of the link itself (error replies of the controller carry their own
// number, with the text "ERR" and its three digits).
enum LinkError : int {
    kErrConnectionLost = 2,
    kErrTimeout = 3,
    kErrFileNotFound = 5,
    kErrIncludeCycle = 6,
};

// How long a call may wait for its reply: status polls and streaming are answered at once by
// a controller that works, so they give up early; downloads and set-up commands keep the
// configured time-out.
enum class CallWait { Long, Short };
inline constexpr int kShortWaitMs = 1000;

// What became of the last call.
struct CallResult {
    LinkFailure failure = LinkFailure::None;
    bool requestSent = true; // false: the request certainly never reached the controller
    int errorNumber = 0;     // an "ERRnnn" reply
    bool Ok() const { return failure == LinkFailure::None && errorNumber == 0; }
};

struct PmacErrorState {
    std::string PmacError;       // event text followed by NumText of the number
    std::int32_t PmacErrNum = 0; // 0: no pending error
};

class ControllerLink {
  public:
    ControllerLink();
    explicit ControllerLink(const LinkSettings& settings);
    ~ControllerLink();
    ControllerLink(const ControllerLink&) = delete;
    ControllerLink& operator=(const ControllerLink&) = delete;

    // Settings. Configure drops the present connection; the next Connect uses the new ones.
    const LinkSettings& Settings() const { return settings_; }
    void Configure(const LinkSettings& settings);
    // What the communication set-up edits: the settings written to KVN.INI and applied, and
    // the new link connected at once; a failure raises the error event.
    void ApplyCommSetup(const LinkSettings& settings);
    int LinkMode = 0; // 2 while setting up, 3 when the operator chose to work off line
    bool WorkingOffLine() const { return LinkMode == 3; }

    // Start-up: mode 2, settings from KVN.INI, Connect, and when that fails the question
    // "No Connection. Work Off Line?" (Yes sets mode 3).
    void StartUp(OperatorPrompts& prompts);

    // Opens the link, waiting at most the time-out or one second, whichever is shorter.
    void Connect();
    // One step of reconnecting that does not wait for the controller: callers on a timer
    // (the status poll, streaming) use it, so that a controller that accepts connections but
    // does not answer never holds the station.
    void TryConnect();
    bool IsConnected() const;
    // Called each time the link opens, inside Connect or TryConnect, so that what it sends is
    // the first command on the new connection (a jog the old one left running is stopped
    // before any poll or probe of the station).
    void SetOpenedHook(std::function<void()> hook) { openedHook_ = std::move(hook); }
    // After a time-out or a lost connection the link is closed: every call fails at once,
    // with an empty reply and no event, until a connect succeeds.
    std::string GetResponse(std::string_view command, CallWait wait = CallWait::Long);
    std::string SendControlChar(int code, CallWait wait = CallWait::Long);
    const CallResult& LastCall() const { return last_; }
    int ShortTimeoutMs() const { return std::min(kShortWaitMs, settings_.timeoutMs); }
    // Called with true before a call that may wait longer than a short one, and with false
    // after it, so that the window can show that it waits.
    void SetWaitHook(std::function<void(bool)> hook) { waitHook_ = std::move(hook); }
    // Sends a command file line by line; "#include "path"" lines send the named file in their
    // place (relative paths from the including file's folder). A missing file or an include
    // cycle raises the error event; returns false then.
    bool DownloadFile(const std::string& path);

    // The error event. By default it fills Errors(); a listener is called as well.
    PmacErrorState& Errors() { return errors_; }
    void SetErrorListener(std::function<void(int number, const std::string& text)> listener) {
        listener_ = std::move(listener);
    }
    void RaiseError(int number, const std::string& text);

    // Which controller this is, for the operator ("virtual controller", "ethernet host:port").
    std::string Description() const;
    bool IsVirtual() const { return settings_.kind == LinkKind::Virtual; }
    // The in-process controller (virtual link only, else nullptr).
    sim::VirtualController* VirtualEngine();
    sim::SimPacer* VirtualPacer();
    void SetVirtualFaults(const sim::FaultPlan& faults);
    // Sees every command the in-process controller receives (tests).
    void SetVirtualReceiver(std::function<void(const std::string&)> receiver);

  private:
    void MakeTransport();
    VirtualTransport* Virtual(); // the in-process transport, or nullptr
    std::string Deliver(const Exchange& exchange);
    int WaitMs(CallWait wait) const;
    template <typename Fn> std::string Call(CallWait wait, Fn&& exchange);
    bool Download(const std::string& path, std::vector<std::string>& stack);
    void Opened(bool wasOpen);

    LinkSettings settings_;
    std::unique_ptr<LinkTransport> transport_;
    PmacErrorState errors_;
    std::function<void(int, const std::string&)> listener_;
    std::function<void(bool)> waitHook_;
    std::function<void()> openedHook_;
    CallResult last_;
};

// Deletes "PTALK1.CFG" from the folder when it is there; true when a file was deleted.
bool KillPtalk1(const std::string& programsDir);
// The 2-second timer's work: the same for the program directory of KVN.INI.
bool TimerKillPtalk1();

} // namespace kvn
