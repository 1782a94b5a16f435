#pragma once
// A controller on loopback that speaks the network protocol with scripted replies, for tests
// that need replies the virtual controller never gives (odd status words, error replies,
// bytes after a reply's end or between exchanges). Records every packet it receives.
#include <poll.h>

#include "support/LoopbackSocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn::test {

class FakeController {
  public:
    struct Packet {
        std::uint8_t requestType = 0, request = 0, value0 = 0, value1 = 0;
        std::string data;
    };
    // Raw reply bytes for a command line (control characters come as "^A" .. "^Z").
    using Answer = std::function<std::string(const std::string& line)>;

    explicit FakeController(Answer answer) : answer_(std::move(answer)) {
        listen_ = ListenOnLoopback(port_);
        if (listen_ >= 0) thread_ = std::thread([this] { Run(); });
    }
    ~FakeController() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (client_ >= 0) close(client_);
        if (listen_ >= 0) close(listen_);
    }
    int Port() const { return port_; }
    std::vector<Packet> Packets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return packets_;
    }
    // Bytes sent unasked to the connected client (a late reply).
    void SendUnasked(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (client_ >= 0 && write(client_, bytes.data(), bytes.size()) < 0) return;
    }

  private:
    void Run() {
        std::string in;
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            if (client_ >= 0) fds.push_back({client_, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 10) <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            if (fds[0].revents & POLLIN) {
                if (client_ >= 0) close(client_);
                client_ = accept(listen_, nullptr, nullptr);
                in.clear();
                continue;
            }
            char buf[2048];
            const ssize_t n = read(client_, buf, sizeof buf);
            if (n <= 0) {
                close(client_);
                client_ = -1;
                continue;
            }
            in.append(buf, static_cast<size_t>(n));
            while (in.size() >= 8) {
                const size_t len =
                    (static_cast<unsigned char>(in[6]) << 8) | static_cast<unsigned char>(in[7]);
                if (in.size() < 8 + len) break;
                Packet p{static_cast<std::uint8_t>(in[0]), static_cast<std::uint8_t>(in[1]),
                         static_cast<std::uint8_t>(in[2]), static_cast<std::uint8_t>(in[3]),
                         in.substr(8, len)};
                in.erase(0, 8 + len);
                packets_.push_back(p);
                std::string reply;
                if (p.request == 0xB3)
                    reply = "\x06";
                else if (p.request == 0xC4)
                    reply = answer_(std::string{'^', static_cast<char>('@' + p.value0)});
                else
                    reply = answer_(p.data);
                if (!reply.empty() && write(client_, reply.data(), reply.size()) < 0) break;
            }
        }
    }

    Answer answer_;
    int listen_ = -1, client_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Packet> packets_;
    std::thread thread_;
};

} // namespace kvn::test
