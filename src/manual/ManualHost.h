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
    virtual std::string ManualSend(const std::string& command) = 0;
    virtual std::string ManualControlChar(int code) = 0;
    // The last command or control character reached the controller and was answered.
    virtual bool ManualLinkOk() const = 0;
    // Tells the operator (a message box with the message poll paused).
    virtual void ManualMessage(const std::string& text, const std::string& title) = 0;

    virtual const LimitsRec& ManualLimits() const = 0;
    virtual const FieldOffsets& ManualOffsets() const = 0;
    // Encoder counts per mm of X, Y, Z (axis 0, 1, 2); never 0.
    virtual double ManualResolution(int axis) const = 0;
    virtual bool ManualFrontRef() const = 0;
    virtual Rgb ManualPlotColour() const = 0;
    // The run list's Start button is enabled: no run, a list to run.
    virtual bool ManualStartEnabled() const = 0;
    // Motor 3 is active: the Z position is shown.
    virtual bool ManualZAxisPresent() const = 0;
    // Saves the limits grid, rebuilds the limits record and sends the limits.
    virtual void ManualSendLimits() = 0;
};

} // namespace kvn
