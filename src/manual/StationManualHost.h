#pragma once
// The station as manual control's host. Header only, so that the manual library does not
// link against the station, which links against it.
#include "compiler/CompilerSession.h"
#include "controller/ControllerLink.h"
#include "manual/ManualHost.h"
#include "station/Station.h"

namespace kvn {

class StationManualHost final : public ManualHost {
  public:
    explicit StationManualHost(Station& station) : s_(station) {}

    std::string GetResponse(const std::string& command) override {
        return s_.Link().GetResponse(command);
    }
    std::string SendControlChar(int code) override { return s_.Link().SendControlChar(code); }
    const LimitsRec& Limits() const override { return s_.Limits(); }
    const FieldOffsets& Offsets() const override { return s_.Compiler().Machine().offsets; }
    double Resolution(int axis) const override { return s_.Resolution(axis); }
    bool FrontRef() const override { return s_.Origin().FrontRef; }
    Rgb PlotColour() const override { return s_.PlotColour(); }
    bool StartEnabled() const override { return s_.StartEnabled(); }
    bool ZAxisPresent() const override { return s_.ZAxisPresent(); }
    void SendMachineLimits() override { s_.SendMachineLimits(); }

  private:
    Station& s_;
};

} // namespace kvn
