// How far an axis travels when the controller stops hearing the station in the middle of a
// keyboard jog, for each jog mode: kvn-sim as its own process is either frozen (SIGSTOP, a
// hung controller or network) or cut off (a proxy that drops the link, a pulled cable), the
// key is let go during the fault, and the station reconnects as its poll does. Prints one
// line per case; run by hand (it takes about a minute):
//
//   build/default/bench/bench_jog_freeze [seconds...]
//
// Not a Google Benchmark: the figure is a distance, not a time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"
#include "support/LinkCutProxy.h"
#include "support/ScratchDir.h"

namespace {

using namespace kvn;

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class Host final : public ManualHost {
  public:
    std::string Send(const std::string& c) override { return link.GetResponse(c, CallWait::Short); }
    std::string ControlChar(int code) override {
        return link.SendControlChar(code, CallWait::Short);
    }
    bool LinkOk() const override { return link.LastCall().Ok(); }
    void Message(const std::string&, const std::string&) override {}
    const LimitsRec& Limits() const override { return limits; }
    const FieldOffsets& Offsets() const override { return offsets; }
    double Resolution(int) const override { return 10; }
    bool FrontRef() const override { return false; }
    Rgb PlotColour() const override { return {0, 0, 255}; }
    bool StartEnabled() const override { return true; }
    bool ZAxisPresent() const override { return true; }
    void SendLimits() override {}

    ControllerLink link;
    LimitsRec limits;
    FieldOffsets offsets;
};

class Sim {
  public:
    explicit Sim(const std::string& exe) {
        p_.start(QString::fromStdString(exe), {"--listen", "127.0.0.1:0"});
        if (!p_.waitForStarted(5000) || !p_.waitForReadyRead(5000)) return;
        const std::string ready = p_.readLine().toStdString();
        port_ = std::atoi(ready.substr(ready.rfind(':') + 1).c_str());
    }
    ~Sim() {
        Signal(SIGCONT);
        p_.kill();
        p_.waitForFinished(5000);
    }
    int Port() const { return port_; }
    void Signal(int sig) { ::kill(static_cast<pid_t>(p_.processId()), sig); }

  private:
    QProcess p_;
    int port_ = 0;
};

enum class Fault { Freeze, Cut };

// Travel in mm of X after the fault began; negative when the case could not run.
double Run(const std::string& exe, JogMode mode, Fault fault, int faultMs, double velocity) {
    Sim sim(exe);
    if (!sim.Port()) return -1;
    std::unique_ptr<test::LinkCutProxy> proxy;
    if (fault == Fault::Cut) proxy = std::make_unique<test::LinkCutProxy>(sim.Port());
    Host host;
    host.limits.NegLim[0] = -100000, host.limits.PosLim[0] = 100000;
    LinkSettings s;
    s.kind = LinkKind::Ethernet;
    s.port = proxy ? proxy->Port() : sim.Port();
    s.timeoutMs = 1000;
    host.link.Configure(s);
    host.link.Connect();
    if (!host.link.IsConnected()) return -1;
    NoPositionPublisher publisher;
    ManualControl manual(host, publisher);
    host.link.SetOpenedHook([&] { manual.LinkReopened(); });
    manual.SetJogMode(mode);
    manual.Jog().SetBox(0, AxisBox::Velocity, std::to_string(velocity));
    auto x = [&]() -> double {
        const auto v = manual.PresentPositions();
        return v ? (*v)[0] : 0;
    };
    if (!manual.KeyboardJog(Qt::Key_Right, Qt::ControlModifier, 0)) return -1;
    for (int i = 0; i < 5; ++i) { // held for half a second
        Sleep(ManualControl::kReissueMs);
        manual.ReissueTick();
    }
    const double before = x();
    if (fault == Fault::Freeze)
        sim.Signal(SIGSTOP);
    else
        proxy->SetCut(true);
    // The key is let go during the fault; the poll keeps trying to reconnect.
    manual.ArrowKeyReleased(Qt::Key_Right);
    manual.ReleaseTimeout();
    QElapsedTimer t;
    t.start();
    bool ended = false;
    while (!host.link.IsConnected() || !ended) {
        if (!ended && t.elapsed() >= faultMs) {
            ended = true;
            if (fault == Fault::Freeze)
                sim.Signal(SIGCONT);
            else
                proxy->SetCut(false);
        }
        if (!host.link.IsConnected()) host.link.TryConnect();
        if (t.elapsed() > faultMs + 20000) return -1;
        Sleep(50);
    }
    Sleep(300);
    return x() - before;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifndef KVN_SIM_EXE
    std::fprintf(stderr, "kvn-sim is not built\n");
    return 1;
#else
    test::ScratchDir home("kvn_jog_freeze");
    SetAppDir(home.Dir());
    std::vector<int> seconds;
    for (int i = 1; i < argc; ++i)
        seconds.push_back(std::atoi(argv[i]));
    if (seconds.empty()) seconds = {1, 3};
    std::printf("X travel after the controller stopped hearing the station mid-jog (key let go\n"
                "during the fault; the stop of every jog first when the link is back)\n");
    std::printf("%-11s %-7s %9s %9s %14s\n", "jog", "fault", "seconds", "m/min", "travel mm");
    for (Fault fault : {Fault::Freeze, Fault::Cut})
        for (int sec : seconds)
            for (double v : {10.0, 50.0})
                for (JogMode mode : {JogMode::Continuous, JogMode::Bounded}) {
                    const double travel = Run(KVN_SIM_EXE, mode, fault, sec * 1000, v);
                    std::printf("%-11s %-7s %9d %9g %14.1f\n",
                                mode == JogMode::Bounded ? "bounded" : "continuous",
                                fault == Fault::Freeze ? "freeze" : "cut", sec, v, travel);
                    std::fflush(stdout);
                }
    return 0;
#endif
}
