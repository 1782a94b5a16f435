#pragma once
// A real broker on loopback for each test, a subscriber to everything under the test's topic,
// and a position share configured to reach the broker.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

#include "share/PositionShare.h"
#include "support/Mosquitto.h"

namespace kvn::test {

using namespace std::chrono_literals;

class ShareFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "kvn_share_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override { StartBroker({}); }

    void StartBroker(MosquittoBroker::Options options) {
        if (MosquittoBinary().empty())
            GTEST_SKIP() << "the mosquitto broker is not installed (Debian package \"mosquitto\"); "
                            "the MQTT tests need a real broker";
        broker_ = std::make_unique<MosquittoBroker>(std::move(options));
        ASSERT_TRUE(broker_->Start()) << "mosquitto did not start";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        topic_ = std::string("kvn/") + info->name();
    }

    ShareSettings Settings() const {
        ShareSettings s;
        s.broker = broker_->Address();
        s.topic = topic_;
        return s;
    }

    std::unique_ptr<MqttSubscriber> Subscribe() {
        auto sub = std::make_unique<MqttSubscriber>(broker_->Port(), topic_ + "/#");
        EXPECT_TRUE(sub->WaitSubscribed());
        return sub;
    }

    // Asks as the display tick does, until the share is ready; events keep running.
    static bool WaitReady(PositionShare& share, std::chrono::milliseconds timeout = 15s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (share.ObtainHandles()) return true;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    static bool WaitNotReady(PositionShare& share, std::chrono::milliseconds timeout = 10s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (!share.ObtainHandles()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Runs the event loop (timers of the state publisher) until pred or the time-out.
    template <typename Pred> static bool Spin(Pred pred, std::chrono::milliseconds timeout = 10s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            if (pred()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return pred();
    }

    std::unique_ptr<MosquittoBroker> broker_;
    std::string topic_;
};

} // namespace kvn::test
