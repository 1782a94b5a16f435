// The station as manual control's host.
#include "compiler/CompilerSession.h"
#include "manual/ManualHost.h"
#include "station/Station.h"

namespace kvn {

namespace {

class StationManualHost final : public ManualHost {
  public:
    explicit StationManualHost(Station& station) : s_(station) {}

    // A controller that works answers every manual command at once; a frozen one must not
    // hold the window (and a held key's release) for the long time-out.
    std::string ManualSend(const std::string& command) override {
        return s_.Doors().SendQuick(command);
    }
    std::string ManualControlChar(int code) override { return s_.Doors().ControlChar(code); }
    bool ManualLinkOk() const override { return s_.Doors().LinkCallOk(); }
    void ManualMessage(const std::string& text, const std::string& title) override {
        s_.Doors().Message(text, title);
    }
    const LimitsRec& ManualLimits() const override { return s_.Setup().Limits(); }
    const FieldOffsets& ManualOffsets() const override { return s_.Compiler().Machine().offsets; }
    double ManualResolution(int axis) const override { return s_.Setup().Resolution(axis); }
    bool ManualFrontRef() const override { return s_.Setup().Origin().FrontRef; }
    Rgb ManualPlotColour() const override { return s_.Poll().PlotColour(); }
    bool ManualStartEnabled() const override { return s_.Run().StartEnabled(); }
    bool ManualZAxisPresent() const override { return s_.Run().ZAxisPresent(); }
    void ManualSendLimits() override { s_.Setup().SendMachineLimits(); }

  private:
    Station& s_;
};

} // namespace

std::unique_ptr<ManualHost> MakeStationManualHost(Station& station) {
    return std::make_unique<StationManualHost>(station);
}

} // namespace kvn
