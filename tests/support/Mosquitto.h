/*
 * Runs a mosquitto broker as a child process on a loopback port, and records what a libmosquitto
 * client receives from it. MosquittoBroker writes a fresh configuration into its own scratch
 * directory on every Launch, spawns the program with stdout and stderr discarded, and polls the
 * port until it accepts a connection. Start takes new ports from the kernel until a launch
 * succeeds, then pins that port for every later restart. Stop ends the child with SIGTERM and
 * reaps it. MqttSubscriber runs the client's network loop on a thread of its own; its callbacks
 * append to a mutex-guarded list and wake the condition variable that WaitSubscribed and WaitFor
 * block on.
 */
#pragma once
// A real MQTT broker for tests and benchmarks: the mosquitto program, started on a free
// loopback port with a configuration in a scratch directory, stopped and started again on
// the same port at will. And a subscriber (libmosquitto) that records what it receives.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackSocket.h"
#include "support/ScratchDir.h"

// The process environment, handed to posix_spawn so the broker inherits it unchanged.
extern char** environ;

namespace kvn::test {

// The broker program: on PATH, else in the usual sbin folders; empty when missing.
inline std::string MosquittoBinary() {
    namespace fs = std::filesystem;
    std::vector<std::string> dirs;
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        // Splits PATH on ':' by hand and skips empty entries. "/bin::/usr/bin" gives "/bin" (b=0,
        // e=4), then nothing (b=5, e=5), then "/usr/bin" (b=6, e=npos→14). b then reaches 15, past
        // size(), and the loop ends.
        for (size_t b = 0; b <= p.size();) {
            size_t e = p.find(':', b);
            if (e == std::string::npos) e = p.size();
            if (e > b) dirs.push_back(p.substr(b, e - b));
            b = e + 1;
        }
    }
    // These folders are searched only after every PATH entry, in this order.
    for (const char* d : {"/usr/sbin", "/usr/local/sbin", "/sbin"})
        dirs.emplace_back(d);
    for (const auto& d : dirs) {
        const fs::path f = fs::path(d) / "mosquitto";
        // The first executable file found wins.
        if (::access(f.c_str(), X_OK) == 0) return f.string();
    }
    return {};
}

// Holds one child at a time; pid_ is -1 whenever no child is known to run. The destructor's Stop
// runs before dir_ is destroyed, so the broker has exited before its configuration, log and
// certificates are deleted.
class MosquittoBroker {
  public:
    struct Options {
        std::string user, password; // empty: anonymous clients allowed
        bool tls = false;           // a certificate for 127.0.0.1 signed by CaFile()
    };

    // ScratchDir adds a unique suffix to the prefix, so several brokers can run at once without
    // sharing files.
    MosquittoBroker() : dir_("kvn_broker") {}
    explicit MosquittoBroker(Options options) : dir_("kvn_broker"), options_(std::move(options)) {}
    ~MosquittoBroker() { Stop(); }

    // Starts on a free port the first time, on the same port afterwards. False when the
    // binary is missing or the broker did not come up.
    bool Start() {
        // The lookup is cached; a missing binary is searched for again on the next Start.
        if (binary_.empty()) binary_ = MosquittoBinary();
        if (binary_.empty()) return false;
        // Attempt 0 reuses a port that is already known. Each later attempt binds port 0 to get a
        // free port from the kernel and closes that socket at once. A broker that cannot then bind
        // the port exits, Launch reports it, and the next attempt picks another port.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (port_ == 0 || attempt > 0) {
                if (fixedPort_) return false;
                int s = ListenOnLoopback(port_);
                if (s < 0) return false;
                ::close(s);
            }
            if (Launch()) {
                fixedPort_ = true; // restarts keep the port the clients know
                return true;
            }
            // A restart on the pinned port gets this one try and never moves to another port.
            if (fixedPort_) return false;
        }
        return false;
    }
    // SIGTERM and wait: the broker is gone and its port closed.
    void Stop() {
        // Does nothing when no child runs, so Stop may be called again, as the destructor does.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::filesystem::path& Dir() const { return dir_.Path(); }
    // The file exists only once a TLS launch has made the certificates.
    std::string CaFile() const { return (dir_.Path() / "ca.crt").string(); }

  private:
    // Rewrites the configuration, spawns the broker and waits until its port accepts a connection.
    // It returns false with pid_ at -1 when the broker exits early or never comes up.
    bool Launch() {
        const auto conf = dir_.Path() / "mosquitto.conf";
        {
            // The stream is closed at the end of this block, which flushes the file before the
            // broker reads it.
            std::ofstream out(conf);
            // As root the broker would switch to the user "mosquitto", who cannot read our
            // scratch directory: it stays who we are.
            const passwd* me = ::getpwuid(::getuid());
            // When the user cannot be looked up, no user line is written.
            if (me) out << "user " << me->pw_name << "\n";
            // With persistence off, nothing is written to disk, so a restarted broker begins with
            // no retained messages or stored sessions.
            out << "listener " << port_ << " 127.0.0.1\n"
                << "persistence false\n"
                << "log_dest file " << (dir_.Path() / "broker.log").string() << "\n";
            if (options_.tls) {
                // A certificate failure ends the launch before anything is spawned.
                if (!MakeCertificates()) return false;
                out << "cafile " << CaFile() << "\n"
                    << "certfile " << (dir_.Path() / "server.crt").string() << "\n"
                    << "keyfile " << (dir_.Path() / "server.key").string() << "\n";
            }
            if (options_.user.empty()) {
                out << "allow_anonymous true\n";
            } else {
                // Plain-text password files are hashed by mosquitto_passwd -U.
                const auto pw = dir_.Path() / "passwords";
                // The file is written in plain text on every launch. The temporary stream is
                // closed at the end of this statement, before the chmod and the in-place hashing.
                std::ofstream(pw) << options_.user << ":" << options_.password << "\n";
                ::chmod(pw.c_str(), 0600);
                const std::string cmd = "mosquitto_passwd -U '" + pw.string() + "' >/dev/null 2>&1";
                // A missing mosquitto_passwd tool also yields a nonzero status and fails the
                // launch.
                if (std::system(cmd.c_str()) != 0) return false;
                out << "allow_anonymous false\npassword_file " << pw.string() << "\n";
            }
        }
        const std::string c = conf.string();
        // posix_spawn takes non-const char pointers, hence the casts. binary_ and c outlive the
        // call.
        char* argv[] = {const_cast<char*>(binary_.c_str()), const_cast<char*>("-c"),
                        const_cast<char*>(c.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output goes to broker.log through log_dest, so the terminal stays quiet.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // On success, posix_spawn stores the child's pid in pid_; a nonzero rc means no child was
        // created.
        const int rc = posix_spawn(&pid_, binary_.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        for (int i = 0; i < 200; ++i) { // up to 10 s on a loaded machine
            int status = 0;
            // A child that has already exited is reaped here, and the launch fails at once rather
            // than waiting out the loop.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1; // it ended: the port was taken
                return false;
            }
            // A connection that succeeds proves the listener is up.
            const int s = ConnectToLoopback(port_);
            if (s >= 0) {
                ::close(s);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // On timeout, the child is killed and reaped so that pid_ returns to -1.
        Stop();
        return false;
    }

    // A throw-away CA and a server certificate for 127.0.0.1 (openssl on PATH).
    bool MakeCertificates() {
        // The certificates are made once per broker object, so restarts keep the same CA that
        // clients were given.
        if (std::filesystem::exists(dir_.Path() / "server.crt")) return true;
        // d opens a single-quoted path prefix that each file name below closes with its own quote.
        // The commands are chained with &&, so the first failing step stops the rest.
        const std::string d = "'" + dir_.Path().string() + "/";
        const std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "ca.key' -out " + d +
            "ca.crt' -days 2 -subj '/CN=kvn test CA' && openssl req -newkey rsa:2048 -nodes "
            "-keyout " +
            d + "server.key' -out " + d +
            "server.csr' -subj '/CN=127.0.0.1' && printf 'subjectAltName=IP:127.0.0.1\\n' > " + d +
            "ext' && openssl x509 -req -in " + d + "server.csr' -CA " + d + "ca.crt' -CAkey " + d +
            "ca.key' -CAcreateserial -out " + d + "server.crt' -days 2 -extfile " + d + "ext'";
        // True only when the whole chain exits with status zero.
        return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
    }

    ScratchDir dir_;
    Options options_;
    std::string binary_;
    // 0 until Start first chooses a port.
    int port_ = 0;
    // Set after the first successful launch; from then on Start never picks a new port.
    bool fixedPort_ = false;
    pid_t pid_ = -1;
};

struct MqttMessage {
    std::string topic, payload;
    bool retained = false;
    // Taken when the message callback runs on the client's loop thread.
    std::chrono::steady_clock::time_point at;
};

// Subscribes to one filter and records every message, with the time it arrived.
class MqttSubscriber {
  public:
    // this is the client's user data, so the capture-free lambdas, which must convert to C
    // function pointers, can find the object. The connect callback subscribes, at QoS 0, each time
    // a connection succeeds.
    MqttSubscriber(int port, std::string filter) : filter_(std::move(filter)) {
        mosquitto_lib_init();
        // No client id, so the library makes one; the session is clean.
        mosq_ = mosquitto_new(nullptr, true, this);
        // Disables Nagle batching, so small messages are not held back and arrival times stay
        // close to the send times.
        mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
            auto* me = static_cast<MqttSubscriber*>(self);
            if (rc == 0) mosquitto_subscribe(m, nullptr, me->filter_.c_str(), 0);
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            auto* me = static_cast<MqttSubscriber*>(self);
            std::lock_guard<std::mutex> lock(me->mutex_);
            // Once set, subscribed_ stays true for the life of the object.
            me->subscribed_ = true;
            me->cv_.notify_all();
        });
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self,
                                                 const mosquitto_message* m) {
            auto* me = static_cast<MqttSubscriber*>(self);
            // The payload is copied with its length, so payloads that contain zero bytes or lack a
            // terminator are kept whole.
            MqttMessage msg{
                m->topic, std::string(static_cast<const char*>(m->payload), size_t(m->payloadlen)),
                m->retain, std::chrono::steady_clock::now()};
            std::lock_guard<std::mutex> lock(me->mutex_);
            me->messages_.push_back(std::move(msg));
            me->cv_.notify_all();
        });
        // The connection is made here. The background thread then runs the network loop and, with
        // it, every callback above.
        mosquitto_connect(mosq_, "127.0.0.1", port, 10);
        mosquitto_loop_start(mosq_);
    }
    // The loop thread is stopped before the client is destroyed, so no callback can touch this
    // object afterwards.
    ~MqttSubscriber() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }

    bool WaitSubscribed(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        // False when the timeout passes without a subscription acknowledgement.
        return cv_.wait_for(lock, timeout, [this] { return subscribed_; });
    }

    // The first message from index `from` on that the predicate accepts.
    std::optional<MqttMessage> WaitFor(const std::function<bool(const MqttMessage&)>& pred,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                       size_t from = 0) {
        // The predicate runs with mutex_ held, on every wake-up and over every message from `from`
        // on. It must not call Messages, On or Count, which take the same non-recursive mutex.
        // Passing a Count() taken before an action skips the messages that came earlier. nullopt
        // means a timeout.
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<MqttMessage> found;
        cv_.wait_for(lock, timeout, [&] {
            for (size_t i = from; i < messages_.size(); ++i)
                if (pred(messages_[i])) {
                    found = messages_[i];
                    return true;
                }
            return false;
        });
        return found;
    }
    std::optional<MqttMessage>
    WaitFor(const std::string& topic, const std::string& payload,
            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // Scans from index 0, so a matching message that arrived before the call also counts.
        return WaitFor(
            [&](const MqttMessage& m) { return m.topic == topic && m.payload == payload; },
            timeout);
    }
    std::vector<MqttMessage> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, so callers can read it without holding the lock.
        return messages_;
    }
    std::vector<MqttMessage> On(const std::string& topic) const {
        std::vector<MqttMessage> out;
        // Filters one snapshot and keeps arrival order.
        for (auto& m : Messages())
            if (m.topic == topic) out.push_back(m);
        return out;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_.size();
    }

  private:
    // Read by the connect callback whenever a connection is made.
    std::string filter_;
    mosquitto* mosq_ = nullptr;
    // mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<MqttMessage> messages_;
    bool subscribed_ = false;
};

} // namespace kvn::test
