#pragma once
// The axis display of the Axis page: every 50 ms the positions (or following errors) of X, Y
// and Z from one controller exchange, shown as "000.00", plotted into the Dynamic XY picture,
// the Z bar, the largest X and Y following errors, and the three texts handed to the
// position publisher.
#include <array>
#include <optional>
#include <string>

#include "machine/MachineLimits.h"
#include "platform/Grid.h"

namespace kvn {

class ManualControl;
class ManualHost;
class PositionPublisher;

// X, Y and Z in millimetres from a position or following-error report of the controller;
// nullopt when the reply is too short to hold three values.
std::optional<std::array<double, 3>> AxisValues(const std::string& reply, const ManualHost& host);

inline constexpr Rgb kPositionColour{0, 0, 192};
inline constexpr Rgb kFErrorColour{192, 64, 0};

// Twips (1/1440 inch) of the Z bar per displayed Z unit; nullopt
// when the Z positive limit rounds to 0 (the bar then stays where it is).
std::optional<double> ZBarScale(const LimitsRec& limits);

class AxisDisplay {
  public:
    AxisDisplay(ManualControl& mc, PositionPublisher& publisher)
        : mc_(mc), publisher_(&publisher) {}
    // Another publisher (it outlives this object) starts anew: not ready until it says so.
    void SetPublisher(PositionPublisher& publisher) {
        publisher_ = &publisher;
        ready_ = false;
    }

    enum class Mode { Position, FError };
    Mode DisplayMode() const { return mode_; }
    void SetMode(Mode mode);
    Rgb Colour() const { return mode_ == Mode::Position ? kPositionColour : kFErrorColour; }

    // One tick of TimerManAxis.
    void Tick();

    const std::string& Text(int axis) const { return texts_[axis]; } // ManX, ManY, ManZ
    double MaxX() const { return maxX_; }
    double MaxY() const { return maxY_; }
    std::string LabelFEX() const;
    std::string LabelFEY() const;
    // The Z bar's lower end below its upper end, in twips.
    double ZBarLength() const { return zBar_; }
    bool PublisherReady() const { return ready_; }

  private:
    ManualControl& mc_;
    PositionPublisher* publisher_;
    Mode mode_ = Mode::Position;
    std::string texts_[3] = {"0000.00", "0000.00", "0000.00"};
    double maxX_ = 0, maxY_ = 0;
    double zBar_ = 0;
    bool ready_ = false;
};

} // namespace kvn
