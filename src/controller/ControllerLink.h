#pragma once
// The only connection to the controller. Commands and control characters go out through the
// transport chosen in the settings; every call is synchronous and returns within the
// configured time-out. Communication errors and error replies are reported through the error
// event, which fills PmacError and PmacErrNum; the call still returns the reply it got.
#include "controller/LinkSettings.h"
#include "controller/LinkTransport.h"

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
    // What the communication set-up edits: the settings written to KVN.INI and applied.
    void ApplyCommSetup(const LinkSettings& settings);
    int LinkMode = 0; // 2 while setting up, 3 when the operator chose to work off line

    // Start-up: mode 2, settings from KVN.INI, Connect, and when that fails the question
    // "No Connection. Work Off Line?" (Yes sets mode 3).
    void StartUp(OperatorPrompts& prompts);

    void Connect();
    bool IsConnected() const;
    std::string GetResponse(std::string_view command);
    std::string SendControlChar(int code);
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

  private:
    void MakeTransport();
    std::string Deliver(const Exchange& exchange);
    bool Download(const std::string& path, std::vector<std::string>& stack);

    LinkSettings settings_;
    std::unique_ptr<LinkTransport> transport_;
    VirtualTransport* virtual_ = nullptr;
    PmacErrorState errors_;
    std::function<void(int, const std::string&)> listener_;
};

// Deletes "PTALK1.CFG" from the folder when it is there; true when a file was deleted.
bool KillPtalk1(const std::string& programsDir);
// The 2-second timer's work: the same for the program directory of KVN.INI.
bool TimerKillPtalk1();

} // namespace kvn
