// Position sharing against a real mosquitto on loopback: what the display tick's three
// publications cost the user-interface thread (broker there and broker gone), and how soon a
// subscriber sees a new position. Needs /usr/sbin/mosquitto (Debian package "mosquitto").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "share/PositionShare.h"
#include "support/Mosquitto.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Rig {
    kvn::test::MosquittoBroker broker;
    std::unique_ptr<kvn::PositionShare> share;
    bool ok = false;

    Rig() {
        if (!broker.Start()) return;
        kvn::ShareSettings s;
        s.broker = broker.Address();
        s.topic = "kvn/bench";
        share = std::make_unique<kvn::PositionShare>(s);
        share->Register("Pos Server");
        ok = WaitReady();
    }
    bool WaitReady() {
        for (int i = 0; i < 1500 && !share->ObtainHandles(); ++i)
            std::this_thread::sleep_for(10ms);
        return share->ObtainHandles();
    }
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

// One display tick's share of the work: ask whether ready, then the three items.
void Tick(kvn::PositionShare& share, int n) {
    if (!share.ObtainHandles()) return;
    const std::string x = std::to_string(100 + n % 900) + ".00";
    share.Publish(401, x);
    share.Publish(402, "-025.00");
    share.Publish(403, "000.00");
}

// Times one tick an iteration, `gap` apart (untimed), and reports the longest as max_us.
void TimeTicks(benchmark::State& state, kvn::PositionShare& share, Clock::duration gap) {
    double maxUs = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Tick(share, ++n);
        maxUs =
            std::max(maxUs, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        state.PauseTiming();
        std::this_thread::sleep_for(gap);
        state.ResumeTiming();
    }
    state.counters["max_us"] = maxUs;
}

void BM_DisplayTickPublish(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) return state.SkipWithError("mosquitto not available");
    // The display ticks every 50 ms; a few hundred microseconds apart is enough to let the
    // client's thread take each batch as it would.
    TimeTicks(state, *rig.share, 200us);
}
BENCHMARK(BM_DisplayTickPublish)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// The broker stops: the tick asks and returns while the client tries again in the background.
void BM_DisplayTickBrokerGone(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) return state.SkipWithError("mosquitto not available");
    rig.broker.Stop();
    TimeTicks(state, *rig.share, 1ms); // each gap spans several reconnection attempts
    rig.broker.Start();
    rig.ok = rig.WaitReady();
}
BENCHMARK(BM_DisplayTickBrokerGone)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// From the tick's Publish to the subscriber's callback.
void BM_PositionToSubscriber(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) return state.SkipWithError("mosquitto not available");
    kvn::test::MqttSubscriber sub(rig.broker.Port(), "kvn/bench/pos/401");
    if (!sub.WaitSubscribed()) return state.SkipWithError("no subscription");
    double maxMs = 0;
    int n = 0;
    for (auto _ : state) {
        const std::string text = "lat" + std::to_string(++n);
        const size_t from = sub.Count();
        const auto t0 = Clock::now();
        rig.share->Publish(401, text);
        auto m = sub.WaitFor([&](const kvn::test::MqttMessage& m) { return m.payload == text; }, 2s,
                             from);
        if (!m) return state.SkipWithError("a position did not arrive within 2 s");
        const double ms = std::chrono::duration<double, std::milli>(m->at - t0).count();
        maxMs = std::max(maxMs, ms);
        state.SetIterationTime(ms / 1000.0);
        std::this_thread::sleep_for(5ms);
    }
    state.counters["max_ms"] = maxMs;
}
BENCHMARK(BM_PositionToSubscriber)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
