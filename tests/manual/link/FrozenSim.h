#pragma once
// kvn-sim as a process of its own, which a test can freeze (SIGSTOP) and thaw (SIGCONT) as a
// hung controller or a stalled network would look to the station, with the log of every
// command it received.
#include <QProcess>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvn::test {

class FrozenSim {
  public:
    // Starts kvn-sim on a free loopback port; Port() is 0 when that failed.
    FrozenSim(const std::string& exe, const std::string& logPath) : log_(logPath) {
        sim_.start(QString::fromStdString(exe), {"--listen", "127.0.0.1:0", "--home-delay", "0.2",
                                                 "--log", QString::fromStdString(logPath)});
        if (!sim_.waitForStarted(5000) || !sim_.waitForReadyRead(5000)) return;
        const std::string ready = sim_.readLine().toStdString();
        const auto colon = ready.rfind(':');
        if (ready.rfind("kvn-sim: listening on", 0) == 0 && colon != std::string::npos)
            port_ = std::stoi(ready.substr(colon + 1));
    }
    ~FrozenSim() {
        Thaw();
        sim_.kill();
        sim_.waitForFinished(5000);
    }
    int Port() const { return port_; }
    void Freeze() { ::kill(static_cast<pid_t>(sim_.processId()), SIGSTOP); }
    void Thaw() { ::kill(static_cast<pid_t>(sim_.processId()), SIGCONT); }
    // The commands received, one a line.
    std::vector<std::string> Log() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    QProcess sim_;
    std::string log_;
    int port_ = 0;
};

} // namespace kvn::test
