#pragma once
// Where the Axis page's display tick hands the three texts it shows (items 401, 402 and 403:
// X, Y and Z, positions or following errors). The tick asks ObtainHandles until it answers
// true; from then on the publisher counts as ready and each tick publishes the three items.
// ObtainHandles must never block: a publisher that connects somewhere does so in the
// background and answers false until it is connected.
#include <string>

namespace kvn {

class PositionPublisher {
  public:
    virtual ~PositionPublisher() = default;
    virtual bool ObtainHandles() = 0;
    virtual void Publish(int item, const std::string& text) = 0;
};

// Publishing switched off: never ready, publishes nothing.
class NoPositionPublisher final : public PositionPublisher {
  public:
    bool ObtainHandles() override { return false; }
    void Publish(int, const std::string&) override {}
};

} // namespace kvn
