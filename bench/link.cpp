// GetResponse round trips over loopback TCP to the simulator server, and the virtual
// controller's own command rate.
#include "LoopbackSim.h"
#include "sim/VirtualController.h"

#include <cstdlib>

namespace {

void BM_GetResponseLoopbackTcp(benchmark::State& state) {
    // KVN_SIM_PORT names the port of a running kvn-sim; without it the same server runs on a
    // thread of this process.
    const char* env = std::getenv("KVN_SIM_PORT");
    kvn::bench::LoopbackSim sim(env ? std::atoi(env) : 0);
    kvn::ControllerLink link;
    if (!sim.ConnectOrSkip(state, link)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(link.GetResponse("M999"));
}
BENCHMARK(BM_GetResponseLoopbackTcp)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_EngineCommands(benchmark::State& state) {
    kvn::sim::VirtualController vc;
    vc.Command("define rot 1000");
    const char* lines[] = {"m999",        "#1?", "??",  "P1=0 P2=0 P4=0", "I122= 5.0000001", "M5",
                           "RHL:$0770,2", "pr",  "M953"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vc.Command(lines[i]));
        i = (i + 1) % (sizeof lines / sizeof *lines);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineCommands);

void BM_EngineStreamedProgram(benchmark::State& state) {
    // Buffer and execute drilling lines: the work of a streamed program per line.
    kvn::sim::VirtualController vc;
    vc.Command("define rot 1000 b0r");
    for (auto _ : state) {
        vc.Command("open rot");
        vc.Command("G81U-10.0X100.0Y50.0Z-20.0F3");
        vc.Command("close");
        vc.Advance(10000);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_EngineStreamedProgram);

} // namespace

int main(int argc, char** argv) {
    return kvn::bench::RunWithApp(argc, argv);
}
