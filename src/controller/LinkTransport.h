#pragma once
// One way of reaching the controller. Calls are synchronous and return within the time-out
// whatever the peer does.
#include <QDeadlineTimer>

#include <algorithm>
#include <string>
#include <string_view>

namespace kvn {

// Milliseconds left before a deadline, never negative, for the blocking waits of the transports.
inline int RemainingMs(QDeadlineTimer deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

enum class LinkFailure { None, NotConnected, ConnectionLost, Timeout };

struct Exchange {
    std::string raw; // the reply bytes as received (complete unless failure is set)
    LinkFailure failure = LinkFailure::None;
    // False when the request certainly never reached the controller (the link was found
    // closed before a byte went out); a line whose request went out but got no complete
    // reply may or may not have been taken.
    bool requestSent = true;
};

enum class OpenState { Open, Pending, Failed };

class LinkTransport {
  public:
    virtual ~LinkTransport() = default;
    // Makes progress with opening the link, waiting at most waitMs (0: not at all). The link
    // is open only once the controller has answered a probe, so a peer that accepts the
    // connection but never answers (stopped, garbling) never counts as connected. Pending
    // while an attempt is under way; an attempt that has not succeeded within attemptMs is
    // given up (Failed) and the next call starts afresh.
    virtual OpenState OpenStep(int waitMs, int attemptMs) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    virtual Exchange Request(std::string_view line, int timeoutMs) = 0;
    virtual Exchange Control(int code, int timeoutMs) = 0;
    virtual std::string Describe() const = 0;
};

// The query that proves a controller answers when a link is opened.
inline constexpr std::string_view kProbeQuery = "m999";

} // namespace kvn
