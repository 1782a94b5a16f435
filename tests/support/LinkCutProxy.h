#pragma once
// A loopback TCP proxy for link tests: forwards every connection to a target port, and can
// cut the link for a while (open connections are closed, new ones are accepted and closed at
// once), as a pulled cable or a switched-off controller would look to the station.
#include <poll.h>

#include "support/LoopbackSocket.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kvn::test {

class LinkCutProxy {
  public:
    explicit LinkCutProxy(int targetPort) : target_(targetPort) {
        listen_ = ListenOnLoopback(port_);
        if (listen_ >= 0) thread_ = std::thread([this] { Run(); });
    }
    ~LinkCutProxy() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (auto& [a, b] : pairs_) {
            close(a);
            close(b);
        }
        if (listen_ >= 0) close(listen_);
    }
    int Port() const { return port_; }
    // While cut, nothing gets through; the cut takes effect before this returns.
    void SetCut(bool cut) {
        std::lock_guard<std::mutex> lock(mutex_);
        cut_ = cut;
        if (cut) {
            for (auto& [a, b] : pairs_) {
                close(a);
                close(b);
            }
            pairs_.clear();
        }
    }

  private:
    void Run() {
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (auto& [a, b] : pairs_) {
                    fds.push_back({a, POLLIN, 0});
                    fds.push_back({b, POLLIN, 0});
                }
            }
            if (poll(fds.data(), fds.size(), 10) <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            if (fds[0].revents & POLLIN) {
                int c = accept(listen_, nullptr, nullptr);
                int t = (c >= 0 && !cut_) ? ConnectToLoopback(target_) : -1;
                if (t < 0) {
                    if (c >= 0) close(c);
                } else {
                    pairs_.emplace_back(c, t);
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                // The pair may have gone with a cut meanwhile.
                for (size_t p = 0; p < pairs_.size(); ++p) {
                    auto [a, b] = pairs_[p];
                    if (fds[i].fd != a && fds[i].fd != b) continue;
                    const int to = fds[i].fd == a ? b : a;
                    char buf[4096];
                    const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                    if (n <= 0 || write(to, buf, static_cast<size_t>(n)) != n) {
                        close(a);
                        close(b);
                        pairs_.erase(pairs_.begin() + static_cast<long>(p));
                    }
                    break;
                }
            }
        }
    }

    int target_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    bool cut_ = false;
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
};

} // namespace kvn::test
