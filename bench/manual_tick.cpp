// The Axis page's 50 ms display tick against the virtual controller: one position report,
// the "000.00" texts, the plot and the publication. Run beside the station, so its cost per
// tick is what the user-interface thread pays.
#include "LoopbackSim.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"
#include "sim/VirtualController.h"

namespace {

class BenchHost final : public kvn::ManualHost {
  public:
    BenchHost() {
        limits.NegLim[0] = -400, limits.PosLim[0] = 5900;
        limits.NegLim[1] = -10, limits.PosLim[1] = 3200;
        limits.NegLim[2] = -250, limits.PosLim[2] = 150;
    }
    std::string Send(const std::string& c) override { return link.GetResponse(c); }
    std::string ControlChar(int code) override { return link.SendControlChar(code); }
    bool LinkOk() const override { return link.LastCall().Ok(); }
    void Message(const std::string&, const std::string&) override {}
    const kvn::LimitsRec& Limits() const override { return limits; }
    const kvn::FieldOffsets& Offsets() const override { return offsets; }
    double Resolution(int) const override { return 10; }
    bool FrontRef() const override { return false; }
    kvn::Rgb PlotColour() const override { return {0, 0, 255}; }
    bool StartEnabled() const override { return true; }
    bool ZAxisPresent() const override { return true; }
    void SendLimits() override {}

    kvn::ControllerLink link;
    kvn::LimitsRec limits;
    kvn::FieldOffsets offsets;
};

// Counts publications, as a connected publisher would receive them.
class CountingPublisher final : public kvn::PositionPublisher {
  public:
    bool ObtainHandles() override { return true; }
    void Publish(int, const std::string& text) override { bytes += text.size(); }
    std::size_t bytes = 0;
};

void Run(benchmark::State& state, BenchHost& host) {
    CountingPublisher publisher;
    kvn::ManualControl control(host, publisher);
    // The axes move while the display runs.
    host.link.GetResponse("I122=5 I222=3 #1J+ #2J-");
    control.Display().SetMode(state.range(0) ? kvn::AxisDisplay::Mode::FError
                                             : kvn::AxisDisplay::Mode::Position);
    for (auto _ : state)
        control.DisplayTick();
    benchmark::DoNotOptimize(publisher.bytes);
    state.SetLabel(state.range(0) ? "following errors" : "positions");
}

void BM_DisplayTick(benchmark::State& state) {
    BenchHost host;
    kvn::LinkSettings s;
    s.simSpeed = 1.0; // the controller's clock follows the host's, as in the station
    host.link.Configure(s);
    host.link.Connect();
    Run(state, host);
}
BENCHMARK(BM_DisplayTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same over the Ethernet protocol to the simulator served on loopback (as kvn-sim).
void BM_DisplayTickTcp(benchmark::State& state) {
    kvn::bench::LoopbackSim sim;
    BenchHost host;
    if (!sim.ConnectOrSkip(state, host.link)) return;
    Run(state, host);
}
BENCHMARK(BM_DisplayTickTcp)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kvn::bench::RunWithApp(argc, argv);
}
