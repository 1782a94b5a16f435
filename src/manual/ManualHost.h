#pragma once
// What manual control needs of the running station: the link, the machine data it reads
// (limits, field offsets, resolutions, front reference), the run state that gates the
// keyboard jog, the plot colour of the status poll and the limits download of the set point.
// The station provides it; keeping it an interface lets manual control sit below the station
// in the link order and be tested against a bare link.
#include <string>

#include "machine/Fields.h"
#include "machine/MachineLimits.h"
#include "platform/Grid.h"

namespace kvn {

class ManualHost {
  public:
    virtual ~ManualHost() = default;

    // Every command of manual control is answered at once by a controller that works: the
    // calls give up after the short wait.
    virtual std::string Send(const std::string& command) = 0;
    virtual std::string ControlChar(int code) = 0;
    // The last command or control character reached the controller and was answered.
    virtual bool LinkOk() const = 0;
    // Tells the operator (a message box with the message poll paused).
    virtual void Message(const std::string& text, const std::string& title) = 0;

    virtual const LimitsRec& Limits() const = 0;
    virtual const FieldOffsets& Offsets() const = 0;
    // Encoder counts per mm of X, Y, Z (axis 0, 1, 2); never 0.
    virtual double Resolution(int axis) const = 0;
    virtual bool FrontRef() const = 0;
    virtual Rgb PlotColour() const = 0;
    // The run list's Start button is enabled: no run, a list to run.
    virtual bool StartEnabled() const = 0;
    // Motor 3 is active: the Z position is shown.
    virtual bool ZAxisPresent() const = 0;
    // Saves the limits grid, rebuilds the limits record and sends the limits.
    virtual void SendLimits() = 0;
};

} // namespace kvn
