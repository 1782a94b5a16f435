// The position share against a real broker: what the display tick publishes, the last will,
// a broker that goes away and comes back, credentials, and no broker at all.
#include "ShareFixture.h"

#include <fstream>

#include "config/Config.h"
#include "share/MqttClient.h"
#include "support/LinkCutProxy.h"

namespace kvn::test {

namespace {

using PositionShareTest = ShareFixture;

TEST_F(PositionShareTest, PublishesTheThreeItemsRetainedOnceReady) {
    PositionShare share(Settings());
    // Register returns 1 when a client is started, and 0 when the share stays off, as the later
    // tests show.
    ASSERT_EQ(share.Register("Pos Server"), 1);
    ASSERT_TRUE(WaitReady(share)) << share.Status();
    auto sub = Subscribe();
    // What the Axis page shows for 15000, -2500 and 0 counts at resolution 100.
    const std::pair<int, const char*> items[] = {
        {401, "150.00"}, {402, "-025.00"}, {403, "000.00"}};
    for (auto [item, text] : items)
        share.Publish(item, text);
    // Each item is published under topic_/pos/<item>, with the display text as the payload.
    for (auto [item, text] : items)
        ASSERT_TRUE(sub->WaitFor(topic_ + "/pos/" + std::to_string(item), text)) << "item " << item;

    // A subscriber that comes later still reads them: they are retained.
    auto later = Subscribe();
    for (auto [item, text] : items) {
        auto m = later->WaitFor(topic_ + "/pos/" + std::to_string(item), text);
        ASSERT_TRUE(m) << "item " << item;
        EXPECT_TRUE(m->retained);
    }
    // The next tick's value replaces the retained one.
    share.Publish(401, "151.00");
    EXPECT_TRUE(sub->WaitFor(topic_ + "/pos/401", "151.00"));
    // Once connected, the status names the broker address.
    EXPECT_EQ(share.Status(), "connected to " + broker_->Address());
}

TEST_F(PositionShareTest, WithoutABrokerNothingConnectsAndNothingIsPublished) {
    const ScratchDir home("kvn_share_home");
    SetAppDir(home.Dir());
    // An empty Broker= key in the INI switches the share off.
    std::ofstream(home.Path() / "KVN.INI") << "[PositionShare]\nBroker=\nTopic=" << topic_ << "\n";
    auto sub = Subscribe();

    PositionShare share(ReadShareSettings());
    EXPECT_EQ(share.Register("Pos Server"), 0);
    EXPECT_EQ(share.Client(), nullptr);
    // Ticking while off must be harmless: no handles, no client and nothing published.
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_FALSE(share.ObtainHandles());
        share.Publish(401, "150.00");
    }
    EXPECT_EQ(share.Status(), "off: no broker configured");
    // The wait gives any stray publish time to arrive before the count is checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sub->Count(), 0u);
}

TEST_F(PositionShareTest, ABrokerThatIsNotHostAndPortIsReportedNotTried) {
    ShareSettings s = Settings();
    // 99999 is above the highest TCP port, so the address is refused before any attempt to
    // connect.
    s.broker = "127.0.0.1:99999";
    PositionShare share(s);
    EXPECT_EQ(share.Register("Pos Server"), 0);
    EXPECT_EQ(share.Client(), nullptr);
    EXPECT_NE(share.Status().find("is not host or host:port"), std::string::npos) << share.Status();
}

TEST_F(PositionShareTest, ATopicMqttWouldNotPassOnIsRefusedAndNeverUsed) {
    // Subscribing to "#" catches every message, so the final count also proves that no will was
    // registered for a refused topic.
    auto sub = std::make_unique<MqttSubscriber>(broker_->Port(), "#");
    ASSERT_TRUE(sub->WaitSubscribed());
    struct Case {
        const char* topic;
        const char* told;
    } cases[] = {
        {"plant/+/line1", "wildcard"},
        {"plant/#", "wildcard"},
        {"plant/line\x01", "does not allow"},
        {"plant/\xdcmlaut", "does not allow"}, // a single byte: not UTF-8
        {"$SYS/korvane", "belong to the broker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_NE(TopicProblem(c.topic).find(c.told), std::string::npos) << TopicProblem(c.topic);
        ShareSettings s = Settings();
        s.topic = c.topic;
        PositionShare share(s);
        EXPECT_EQ(share.Register("Pos Server"), 0);
        EXPECT_EQ(share.Client(), nullptr);
        EXPECT_NE(share.Status().find(c.told), std::string::npos) << share.Status();
        share.Publish(401, "150.00");
    }
    // The accepted topics are empty, a trailing slash, the two-byte UTF-8 form and a space.
    for (const char* fine : {"", "plant/line1/", "plant/\xc3\x9cmlaut", "a b/c"})
        EXPECT_EQ(TopicProblem(fine), "") << fine;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sub->Count(), 0u) << "nothing reached the broker, not even a will";
}

TEST_F(PositionShareTest, PublishingResumesAfterTheBrokerIsStoppedAndStartedAgain) {
    PositionShare share(Settings());
    share.Register("Pos Server");
    ASSERT_TRUE(WaitReady(share));
    // PublishLatest records the latest state, and the client publishes it again after each
    // reconnect.
    share.Client()->PublishLatest(topic_ + "/state", "before");

    broker_->Stop();
    ASSERT_TRUE(WaitNotReady(share)) << "the lost broker is noticed";
    // The tick goes on while the broker is away: nothing to publish to, no error.
    for (int tick = 0; tick < 20; ++tick) {
        EXPECT_FALSE(share.ObtainHandles());
        share.Publish(401, "1" + std::to_string(tick) + ".00");
        std::this_thread::sleep_for(50ms);
    }
    // A state set while disconnected is kept and sent once the client reconnects.
    share.Client()->PublishLatest(topic_ + "/state", "while away");
    ASSERT_TRUE(broker_->Start());
    ASSERT_TRUE(WaitReady(share)) << "reconnected by itself: " << share.Status();
    // Two connections mean the client reconnected itself instead of giving up.
    EXPECT_EQ(share.Client()->Connections(), 2);

    auto sub = Subscribe();
    // The broker kept nothing (no persistence); the client told it the latest state again.
    auto state = sub->WaitFor(topic_ + "/state", "while away");
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->retained);
    share.Publish(402, "-007.50");
    EXPECT_TRUE(sub->WaitFor(topic_ + "/pos/402", "-007.50"));
}

TEST_F(PositionShareTest, ABrokerThatComesUpLaterIsFoundWithoutHelp) {
    ShareSettings s = Settings();
    broker_->Stop();
    PositionShare share(s);
    share.Register("Pos Server");
    // The status names the broker host while connecting keeps failing.
    std::this_thread::sleep_for(1500ms); // a few failed attempts
    EXPECT_FALSE(share.ObtainHandles());
    EXPECT_NE(share.Status().find("127.0.0.1"), std::string::npos) << share.Status();
    ASSERT_TRUE(broker_->Start());
    EXPECT_TRUE(WaitReady(share, 10s)) << "tried again within the 5 s back-off: " << share.Status();
}

TEST_F(PositionShareTest, StateReadsOfflineWhenTheStationDiesOrCloses) {
    auto sub = Subscribe();
    const std::string offline = PositionShare::OfflinePayload();
    {
        // A station whose connection dies without a goodbye: the broker's last will.
        LinkCutProxy proxy(broker_->Port());
        ShareSettings s = Settings();
        s.broker = "127.0.0.1:" + std::to_string(proxy.Port());
        PositionShare share(s);
        share.Register("Pos Server");
        ASSERT_TRUE(WaitReady(share));
        share.Client()->PublishLatest(topic_ + "/state", R"({"station":"online"})");
        ASSERT_TRUE(sub->WaitFor(topic_ + "/state", R"({"station":"online"})"));
        const size_t before = sub->Count();
        proxy.SetCut(true);
        // The search starts at index before, so the online state already received does not count
        // as the will.
        auto will = sub->WaitFor([&](const MqttMessage& m) { return m.topic == topic_ + "/state"; },
                                 15s, before);
        ASSERT_TRUE(will) << "no last will";
        EXPECT_EQ(will->payload, offline);
        share.Release();
    }
    {
        // A station that closes: its goodbye says the same.
        PositionShare share(Settings());
        share.Register("Pos Server");
        ASSERT_TRUE(WaitReady(share));
        share.Client()->PublishLatest(topic_ + "/state", R"({"station":"online"})");
        ASSERT_TRUE(sub->WaitFor(
            [&](const MqttMessage& m) {
                return m.topic == topic_ + "/state" && m.payload != offline;
            },
            10s, sub->Count() - 1));
        const size_t before = sub->Count();
        // Release sends the goodbye, and its payload must equal the last will's.
        share.Release();
        auto bye = sub->WaitFor([&](const MqttMessage& m) { return m.topic == topic_ + "/state"; },
                                10s, before);
        ASSERT_TRUE(bye);
        EXPECT_EQ(bye->payload, offline);
    }
}

TEST_F(PositionShareTest, NewSettingsAreStoredAndTakeEffectAtOnce) {
    const ScratchDir home("kvn_share_apply");
    SetAppDir(home.Dir());
    PositionShare share(ReadShareSettings());
    // The scratch INI has no PositionShare section, so Register leaves the share off.
    EXPECT_EQ(share.Register("Pos Server"), 0) << "no section yet: off";

    ShareSettings s = Settings();
    s.username = "station";
    s.passwordFile = (home.Path() / "pw").string();
    // The password is only in its file. The check below shows it never lands in the INI.
    std::ofstream(s.passwordFile) << "not-in-the-ini\n";
    share.Apply(s);
    EXPECT_TRUE(WaitReady(share)) << share.Status();
    EXPECT_EQ(ReadIni("PositionShare", "Broker"), broker_->Address());
    EXPECT_EQ(ReadIni("PositionShare", "Topic"), topic_);
    EXPECT_EQ(ReadIni("PositionShare", "PasswordFile"), s.passwordFile);
    std::ifstream ini(home.Path() / "KVN.INI");
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("not-in-the-ini"), std::string::npos);

    // Applying an empty broker turns the share off and drops the client.
    s.broker.clear();
    share.Apply(s);
    EXPECT_FALSE(share.ObtainHandles());
    EXPECT_EQ(share.Client(), nullptr);
}

TEST_F(PositionShareTest, TheKeepaliveComesFromTheIniAndReachesTheBroker) {
    // The broker's log names each connection's keepalive: "as <client> (p2, c1, k7)".
    const auto lastKeepalive = [&]() -> std::string {
        std::ifstream in(broker_->Dir() / "broker.log");
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        // The broker log names the client by topic_. The k field is read from the last such line,
        // and an empty result means it was not found yet.
        const size_t at = log.rfind(" as " + topic_ + " (");
        if (at == std::string::npos) return "";
        const size_t k = log.find(", k", at);
        const size_t end = log.find(')', at);
        return k < end ? log.substr(k + 2, end - k - 2) : "";
    };
    const struct {
        const char* setting;
        const char* k;
    } cases[] = {{"7", "k7"}, {"3", "k10"}, {"70000", "k10"}, {"", "k10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const ScratchDir home("kvn_share_keepalive");
        SetAppDir(home.Dir());
        std::ofstream(home.Path() / "KVN.INI")
            << "[PositionShare]\nBroker=" << broker_->Address() << "\nTopic=" << topic_
            << "\nKeepalive=" << c.setting << "\n";
        PositionShare share(ReadShareSettings());
        ASSERT_EQ(share.Register("Pos Server"), 1);
        ASSERT_TRUE(WaitReady(share)) << share.Status();
        EXPECT_TRUE(Spin([&] { return lastKeepalive() == c.k; }, 5s)) << lastKeepalive();
        // The dialog stores what it shows and keeps the keepalive it does not show.
        ShareSettings s = share.Settings();
        s.username.clear();
        share.Apply(s);
        EXPECT_EQ(share.Settings().keepaliveSec, KeepaliveOf(c.setting));
        EXPECT_EQ(ReadIni("PositionShare", "Keepalive"), c.setting);
        share.Release();
    }
}

class PositionShareAuthTest : public ShareFixture {
  protected:
    // This broker accepts only the user station with this password.
    void SetUp() override { StartBroker({"station", "s3cret-Pw", false}); }
};

TEST_F(PositionShareAuthTest, ThePasswordComesFromItsFileAndIsNeverShown) {
    const ScratchDir dir("kvn_share_pw");
    const auto good = dir.Path() / "good";
    const auto bad = dir.Path() / "bad";
    std::ofstream(good) << "s3cret-Pw\n";
    std::ofstream(bad) << "wrong\n";

    ShareSettings s = Settings();
    s.username = "station";
    s.passwordFile = good.string();
    PositionShare share(s);
    share.Register("Pos Server");
    EXPECT_TRUE(WaitReady(share)) << share.Status();

    s.passwordFile = bad.string();
    PositionShare refused(s);
    refused.Register("Pos Server");
    // A wrong password shows up as "refused" in the status, and no handles are obtained.
    ASSERT_TRUE(Spin([&] { return refused.Status().find("refused") != std::string::npos; }))
        << refused.Status();
    EXPECT_FALSE(refused.ObtainHandles());

    s.passwordFile = (dir.Path() / "missing").string();
    PositionShare missing(s);
    missing.Register("Pos Server");
    // A missing password file is reported straight after Register, without waiting.
    EXPECT_NE(missing.Status().find("cannot be read"), std::string::npos) << missing.Status();

    // No status ever contains the password.
    for (const auto* p : {&share, &refused, &missing})
        EXPECT_EQ(p->Status().find("s3cret"), std::string::npos) << p->Status();
}

class PositionShareTlsTest : public ShareFixture {
  protected:
    void SetUp() override {
        // The TLS broker needs certificates made with openssl, so the test is skipped when openssl
        // is not installed.
        if (std::system("openssl version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "openssl is not installed: no certificates for a TLS broker";
        StartBroker({"", "", true});
    }
};

TEST_F(PositionShareTlsTest, ACAFileSwitchesTlsOn) {
    ShareSettings s = Settings();
    s.caFile = broker_->CaFile();
    PositionShare tls(s);
    tls.Register("Pos Server");
    EXPECT_TRUE(WaitReady(tls)) << tls.Status();

    // The same broker without the CA file: plain MQTT on a TLS port never gets through.
    s.caFile.clear();
    PositionShare plain(s);
    plain.Register("Pos Server");
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(plain.ObtainHandles()) << plain.Status();
}

} // namespace

} // namespace kvn::test
