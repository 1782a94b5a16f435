#pragma once
// The virtual controller as kvn-sim serves it: the simulator's server on a free loopback port,
// on a thread of this process, and a link to it over the Ethernet protocol. Shared by the
// benchmarks that measure what the link's round trips cost the station.
#include "controller/ControllerLink.h"
#include "controller/SimServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace kvn::bench {

class LoopbackSim {
  public:
    // `runningPort` names the port of a kvn-sim already running; 0 serves one here.
    explicit LoopbackSim(int runningPort = 0) : port_(runningPort) {}

    // Connects `link` to the simulator (serving it first when needed), over Ethernet with
    // `base`'s other settings. When either fails the benchmark is skipped with the reason.
    bool ConnectOrSkip(benchmark::State& state, ControllerLink& link, LinkSettings base = {}) {
        if (!port_) {
            SimServerOptions options;
            options.port = 0;
            server_ = std::make_unique<SimServerThread>(options);
            if (!server_->Start()) {
                state.SkipWithError("cannot listen on loopback");
                return false;
            }
            port_ = server_->Port();
        }
        base.kind = LinkKind::Ethernet;
        base.port = port_;
        base.timeoutMs = 2000;
        link.Configure(base);
        link.Connect();
        if (!link.IsConnected()) {
            state.SkipWithError("cannot connect");
            return false;
        }
        return true;
    }

  private:
    int port_;
    std::unique_ptr<SimServerThread> server_;
};

// A benchmark program's main: the server and the link's sockets need a Qt application object.
inline int RunWithApp(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kvn::bench
