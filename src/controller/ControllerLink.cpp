/*
 * Owns one transport, built lazily from the settings as Ethernet, serial or the in-process
 * controller. Connect waits a short while for the link to open, and TryConnect takes one step
 * without waiting; both run the opened hook when the link newly opens. Each request passes through
 * Call, which checks that the link is open, picks the wait time and brackets long waits with the
 * wait hook. Deliver then records LastCall, closes the link on a time-out, and turns failures and
 * "ERR" replies into the error event. DownloadFile sends command files recursively, keeping a
 * stack of paths to detect include cycles.
 */
#include "controller/ControllerLink.h"

#include "config/Settings.h"
#include "controller/EthernetTransport.h"
#include "controller/OperatorPrompts.h"
#include "controller/ReplyFraming.h"
#include "controller/SerialTransport.h"
#include "controller/VirtualTransport.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvn {
namespace fs = std::filesystem;

ControllerLink::ControllerLink() = default;

ControllerLink::ControllerLink(const LinkSettings& settings) : settings_(settings) {}

ControllerLink::~ControllerLink() = default;

void ControllerLink::Configure(const LinkSettings& settings) {
    settings_ = settings;
    // Dropping the transport makes the next MakeTransport build a new one from these settings.
    transport_.reset();
}

void ControllerLink::ApplyCommSetup(const LinkSettings& settings) {
    WriteLinkSettings(settings);
    Configure(settings);
    // The settings are written before they are applied, and the connection comes last so it uses
    // the new transport. Description then names that new transport.
    Connect();
    if (!IsConnected()) RaiseError(kErrConnectionLost, "No connection to " + Description() + ":");
}

void ControllerLink::MakeTransport() {
    // An existing transport is kept, so changed settings only take effect through Configure.
    if (transport_) return;
    switch (settings_.kind) {
    case LinkKind::Ethernet:
        transport_ = std::make_unique<EthernetTransport>(QString::fromStdString(settings_.host),
                                                         static_cast<quint16>(settings_.port));
        break;
    case LinkKind::Serial: {
        std::string device =
            settings_.device.empty() ? SerialDeviceForPort(settings_.commPort) : settings_.device;
        transport_ =
            std::make_unique<SerialTransport>(QString::fromStdString(device), settings_.baudRate);
        break;
    }
    case LinkKind::Virtual:
        transport_ = std::make_unique<VirtualTransport>(settings_.simSpeed);
        break;
    }
}

void ControllerLink::StartUp(OperatorPrompts& prompts) {
    // The mode stays 2 when the link connects or the operator answers No.
    LinkMode = 2;
    Configure(ReadLinkSettings());
    Connect();
    if (!IsConnected() && prompts.YesNo("No Connection. Work Off Line?", "Controller Connection") ==
                              PromptAnswer::Yes)
        LinkMode = 3;
}

namespace {
// An attempt to open that has not been answered within this time starts afresh.
constexpr int kOpenAttemptMs = 3000;
} // namespace

void ControllerLink::Connect() {
    MakeTransport();
    // An already open link returns here, so the opened hook does not run again.
    if (transport_->IsOpen()) return;
    transport_->Close(); // an explicit connect starts afresh, not inside an old attempt
    // The wait is the shorter of one second and the configured time-out; a 500 ms time-out gives
    // 500 ms.
    QDeadlineTimer deadline(ShortTimeoutMs());
    while (true) {
        const int left = RemainingMs(deadline);
        const OpenState state = transport_->OpenStep(left, ShortTimeoutMs());
        // OpenStep is repeated with the time left while it stays pending and the deadline has not
        // passed.
        if (state != OpenState::Pending || deadline.hasExpired()) break;
    }
    if (!transport_->IsOpen()) transport_->Close(); // the next attempt starts afresh
    // wasOpen is false here because an open link returned earlier, so the hook runs whenever the
    // link is now connected.
    Opened(false);
}

void ControllerLink::TryConnect() {
    MakeTransport();
    const bool wasOpen = transport_->IsOpen();
    // A zero wait keeps the step from blocking. kOpenAttemptMs bounds an attempt that spans many
    // timer ticks.
    transport_->OpenStep(0, kOpenAttemptMs);
    // The hook runs only when this step moved the link from closed to open.
    Opened(wasOpen);
}

void ControllerLink::Opened(bool wasOpen) {
    if (wasOpen || !openedHook_ || !IsConnected()) return;
    // The hook's own commands may fail and close the link again; it runs once per opening.
    auto hook = std::move(openedHook_);
    hook();
    // The old hook is put back only when the hook did not install a new one.
    if (!openedHook_) openedHook_ = std::move(hook);
}

bool ControllerLink::IsConnected() const {
    return transport_ && transport_->IsOpen();
}

void ControllerLink::RaiseError(int number, const std::string& text) {
    errors_.PmacErrNum = number;
    // The number is appended to the text, so "Timeout" with 3 is followed by NumText(3).
    errors_.PmacError = text + NumText(static_cast<double>(number));
    if (listener_) listener_(number, text);
}

std::string ControllerLink::Deliver(const Exchange& exchange) {
    // Every delivery resets errorNumber and copies whether the request went out.
    last_ = CallResult{exchange.failure, exchange.requestSent, 0};
    switch (exchange.failure) {
    case LinkFailure::NotConnected:
        // A call without a connection raises no event and returns an empty reply.
        return {};
    case LinkFailure::ConnectionLost:
        RaiseError(kErrConnectionLost, "Connection lost");
        break;
    case LinkFailure::Timeout:
        // A controller that did not answer in time counts as gone: the next calls fail at
        // once instead of each waiting out its own time-out.
        transport_->Close();
        RaiseError(kErrTimeout, "Timeout");
        break;
    case LinkFailure::None:
        break;
    }
    // The raw reply is still parsed after a failure, so partial text is returned. Its error number
    // counts only when the exchange succeeded.
    DeliveredReply reply = DeliverReply(exchange.raw);
    if (exchange.failure == LinkFailure::None && reply.errorNumber != 0) {
        last_.errorNumber = reply.errorNumber;
        char text[8];
        // Taking the number modulo 1000 keeps three digits in the 8-byte buffer; 20 gives
        // "ERR020".
        std::snprintf(text, sizeof text, "ERR%03d", reply.errorNumber % 1000);
        RaiseError(reply.errorNumber, text);
    }
    return reply.text;
}

int ControllerLink::WaitMs(CallWait wait) const {
    return wait == CallWait::Short ? ShortTimeoutMs() : settings_.timeoutMs;
}

template <typename Fn> std::string ControllerLink::Call(CallWait wait, Fn&& exchange) {
    if (!transport_ || !transport_->IsOpen()) {
        last_ = CallResult{LinkFailure::NotConnected, false, 0};
        return {};
    }
    const int ms = WaitMs(wait);
    // ShortTimeoutMs never exceeds 1000 ms, so only Long waits above one second show the hook.
    const bool shown = waitHook_ && ms > kShortWaitMs;
    if (shown) waitHook_(true);
    std::string reply = Deliver(exchange(ms));
    if (shown) waitHook_(false);
    return reply;
}

std::string ControllerLink::GetResponse(std::string_view command, CallWait wait) {
    return Call(wait, [&](int ms) { return transport_->Request(command, ms); });
}

std::string ControllerLink::SendControlChar(int code, CallWait wait) {
    // Codes outside 1..26 return empty without touching LastCall.
    if (code < 1 || code > 26) return {};
    return Call(wait, [&](int ms) { return transport_->Control(code, ms); });
}

bool ControllerLink::DownloadFile(const std::string& path) {
    // Each top-level download starts with an empty include stack.
    std::vector<std::string> stack;
    return Download(HostPath(path), stack);
}

bool ControllerLink::Download(const std::string& path, std::vector<std::string>& stack) {
    std::error_code ec;
    // The canonical form lets different spellings of one file match. If it fails, the path is used
    // as given.
    std::string key = fs::weakly_canonical(fs::path(path), ec).string();
    if (ec) key = path;
    // Only files still open above this one count as a cycle, so including the same file twice in a
    // row is allowed.
    if (std::find(stack.begin(), stack.end(), key) != stack.end()) {
        RaiseError(kErrIncludeCycle, "Include cycle: " + path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RaiseError(kErrFileNotFound, "File not found: " + path);
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    in.close();

    // The path is pushed only after the file was read, and popped when its lines are done.
    stack.push_back(key);
    bool ok = true;
    std::size_t start = 0;
    // The <= bound also handles a last line without a line break. The empty piece between "\r" and
    // "\n" is skipped as a blank line.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // Lines starting with ';' are comments and are not sent.
        if (line.empty() || line[0] == ';') continue;
        // A bare "#include", or one not followed by a quote, is sent to the controller as an
        // ordinary command.
        if (line.size() > 8 && IEquals(std::string_view(line).substr(0, 8), "#include")) {
            std::string rest = Trim(std::string_view(line).substr(8));
            if (rest.size() >= 2 && rest.front() == '"') {
                auto close = rest.find('"', 1);
                // Without a closing quote the rest of the line is taken as the name.
                std::string name = HostPath(
                    rest.substr(1, close == std::string::npos ? std::string::npos : close - 1));
                fs::path target(name);
                if (target.is_relative()) target = fs::path(path).parent_path() / target;
                // The recursive call comes first so that every include is attempted even after one
                // has failed.
                ok = Download(target.string(), stack) && ok;
                continue;
            }
        }
        // A line's reply does not affect the return value; its errors reach only the error event.
        GetResponse(line);
    }
    stack.pop_back();
    return ok;
}

std::string ControllerLink::Description() const {
    // Once a transport exists it describes itself; before that, the description comes from the
    // settings.
    if (transport_) return transport_->Describe();
    switch (settings_.kind) {
    case LinkKind::Ethernet:
        return "ethernet " + settings_.host + ":" + std::to_string(settings_.port);
    case LinkKind::Serial:
        return "serial";
    default:
        return "virtual controller";
    }
}

// Found through the transport that owns it, so no pointer outlives a change of transport.
VirtualTransport* ControllerLink::Virtual() {
    // Building the transport here means a virtual link has its engine before the first connect.
    // Other kinds give nullptr through the cast.
    MakeTransport();
    return dynamic_cast<VirtualTransport*>(transport_.get());
}

sim::VirtualController* ControllerLink::VirtualEngine() {
    VirtualTransport* v = Virtual();
    return v ? &v->Engine() : nullptr;
}

sim::SimPacer* ControllerLink::VirtualPacer() {
    VirtualTransport* v = Virtual();
    return v ? &v->Pacer() : nullptr;
}

void ControllerLink::SetVirtualFaults(const sim::FaultPlan& faults) {
    if (VirtualTransport* v = Virtual()) v->SetFaults(faults);
}

void ControllerLink::SetVirtualReceiver(std::function<void(const std::string&)> receiver) {
    if (VirtualTransport* v = Virtual()) v->SetReceiver(std::move(receiver));
}

bool KillPtalk1(const std::string& programsDir) {
    if (Trim(programsDir).empty()) return false;
    std::error_code ec;
    fs::path file = fs::path(AddBackslash(programsDir)) / "PTALK1.CFG";
    // Filesystem errors are swallowed: true only when a regular file was there and its removal
    // succeeded.
    return fs::is_regular_file(file, ec) && fs::remove(file, ec);
}

bool TimerKillPtalk1() {
    // The program directory is read again on each tick, so a changed KVN.INI applies at once.
    return KillPtalk1(ProgramsPath());
}

} // namespace kvn
