#pragma once
// One way of reaching the controller. Calls are synchronous and return within the time-out
// whatever the peer does.
#include <string>
#include <string_view>

namespace kvn {

enum class LinkFailure { None, NotConnected, ConnectionLost, Timeout };

struct Exchange {
    std::string raw; // the reply bytes as received (complete unless failure is set)
    LinkFailure failure = LinkFailure::None;
};

class LinkTransport {
  public:
    virtual ~LinkTransport() = default;
    virtual bool Open(int timeoutMs) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    virtual Exchange Request(std::string_view line, int timeoutMs) = 0;
    virtual Exchange Control(int code, int timeoutMs) = 0;
    virtual std::string Describe() const = 0;
};

} // namespace kvn
