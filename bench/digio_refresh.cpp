// The Digital I/O page's 500 ms refresh: one memory read of two or three words and the
// colours of up to 96 cells; and one toggle (the write and the refresh after it). Both run on
// the user-interface thread, so their cost is what the operator's station pays.
#include "LoopbackSim.h"
#include "manual/DigIo.h"

namespace {

void Run(benchmark::State& state, kvn::ControllerLink& link) {
    kvn::DigIo io(link);
    io.DigIO().Resize(kvn::kDigIoRows, static_cast<int>(state.range(0)));
    io.DigIO().SetActive(1, 3);
    for (auto _ : state) {
        if (state.range(1))
            io.ToggleIO();
        else
            io.Refresh();
    }
    state.SetLabel(std::to_string(state.range(0)) + " columns, " +
                   (state.range(1) ? "toggle" : "refresh"));
}

void BM_DigIo(benchmark::State& state) {
    kvn::ControllerLink link;
    link.Configure(kvn::LinkSettings{});
    link.Connect();
    if (!link.IsConnected()) return state.SkipWithError("no virtual controller");
    Run(state, link);
}
BENCHMARK(BM_DigIo)->Args({4, 0})->Args({6, 0})->Args({4, 1})->Unit(benchmark::kMicrosecond);

// The same over the Ethernet protocol to the simulator served on loopback (as kvn-sim).
void BM_DigIoTcp(benchmark::State& state) {
    kvn::bench::LoopbackSim sim;
    kvn::ControllerLink link;
    if (!sim.ConnectOrSkip(state, link)) return;
    Run(state, link);
}
BENCHMARK(BM_DigIoTcp)->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return kvn::bench::RunWithApp(argc, argv);
}
