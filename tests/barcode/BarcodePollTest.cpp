// The poll, tick by tick: a label is complete on the second poll without new characters,
// the Start or Stop it asks for happens on the poll after, and what follows a percent label
// at once is discarded while what follows a caret label stays for the next label.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

#include "FakeBarcodeHost.h"
#include "PtyReader.h"
#include "barcode/BarcodeStation.h"
#include "config/Config.h"
#include "support/ScratchDir.h"

namespace kvn::test {

class BarcodePollTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "kvn_barcode_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        SetAppDir(scratch_.Dir());
        WriteIni("Barcode", "Device", pty_.Device());
        WriteIni("Barcode", "BaudRate", "9600");
        WriteIni("Barcode", "Parity", "N");
        WriteIni("Barcode", "Bits", "8");
        WriteIni("Barcode", "StopBits", "1");
        auto host = std::make_unique<FakeBarcodeHost>(scratch_.Dir());
        host_ = host.get();
        reader_ = std::make_unique<BarcodeStation>(std::move(host));
        reader_->SetEnable(true);
        ASSERT_TRUE(reader_->PortOpen());
        reader_->TimerBC().stop(); // the test ticks
    }

    // The port's notifier takes what the pseudo-terminal delivered (no poll runs: its
    // timer is stopped).
    static void Deliver(int ms = 60) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    ScratchDir scratch_{"kvn_barcode_poll"};
    PtyReader pty_;
    FakeBarcodeHost* host_ = nullptr;
    std::unique_ptr<BarcodeStation> reader_;
};

TEST_F(BarcodePollTest, ALabelIsCompleteOnTheSecondQuietPollAndActsOnTheNext) {
    pty_.Write("%STOP%");
    Deliver();
    reader_->PollTick();
    EXPECT_EQ(reader_->Buffer(), "%STOP%");
    reader_->PollTick();
    EXPECT_EQ(reader_->Buffer(), "%STOP%");
    EXPECT_EQ(reader_->Pending(), PendingAction::None);
    reader_->PollTick();
    EXPECT_EQ(reader_->Buffer(), "");
    EXPECT_EQ(reader_->Pending(), PendingAction::Stop);
    EXPECT_EQ(host_->stops, 0);
    reader_->PollTick();
    EXPECT_EQ(host_->stops, 1);
    EXPECT_EQ(reader_->Pending(), PendingAction::None);
}

TEST_F(BarcodePollTest, WhatFollowsAPercentLabelIsDiscardedButAfterACaretLabelItStays) {
    pty_.Write("*A*");
    Deliver();
    reader_->PollTick();
    reader_->PollTick();
    pty_.Write("NOISE");
    QThread::msleep(60); // in the port, not yet taken
    reader_->PollTick();
    EXPECT_EQ(reader_->Labels().FieldOverride(), "A");
    Deliver();
    reader_->PollTick();
    EXPECT_EQ(reader_->Buffer(), "");

    pty_.Write("P1^UN^X600^Y400^Z18!");
    Deliver();
    reader_->PollTick();
    reader_->PollTick();
    pty_.Write("*T*");
    QThread::msleep(60);
    reader_->PollTick();
    EXPECT_EQ(host_->runList.Text(1, 2), "P1");
    Deliver();
    reader_->PollTick();
    EXPECT_EQ(reader_->Buffer(), "*T*");
}

TEST_F(BarcodePollTest, TheRunAskedForByALabelNeverStartsInsideItsHandling) {
    reader_->SetAutoStart(true);
    host_->onPump = [this] { reader_->PollTick(); }; // the reader's timer fires meanwhile
    pty_.Write("%11P1 S");
    Deliver();
    for (int i = 0; i < 3; ++i)
        reader_->PollTick();
    EXPECT_EQ(host_->runList.Text(1, 2), "P1");
    EXPECT_EQ(host_->starts, 0);
    host_->onPump = nullptr;
    reader_->PollTick();
    EXPECT_EQ(host_->starts, 1);
}

TEST_F(BarcodePollTest, BytesAboveAsciiArriveUnchanged) {
    pty_.Write("%11PA\xF1O S");
    Deliver();
    reader_->PollTick();
    EXPECT_EQ(reader_->Buffer(), "%11PA\xF1O S");
}

} // namespace kvn::test

namespace kvn::test {

TEST_F(BarcodePollTest, KeyboardScansTakeThePortsWayOneAPoll) {
    EXPECT_FALSE(reader_->KeyboardLabel("%STOP%")); // a serial reader takes no typed labels
    WriteIni("Barcode", "Reader", "Keyboard");
    reader_->SetEnable(true);
    EXPECT_FALSE(reader_->PortOpen());
    reader_->TimerBC().stop();
    ASSERT_TRUE(reader_->KeyboardLabel("%STOP%"));
    ASSERT_TRUE(reader_->KeyboardLabel("../x^US!" + std::string(20, 'G')));
    reader_->PollTick(); // the first scan asks for the stop
    EXPECT_EQ(host_->stops, 0);
    reader_->PollTick(); // which this poll carries out; the second scan is refused
    EXPECT_EQ(host_->stops, 1);
    ASSERT_EQ(host_->messages.size(), 1u);
    EXPECT_NE(host_->messages[0].find("\"../x\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path().parent_path() / "x"));
    EXPECT_EQ(host_->runList.Text(1, ColProgram), "");
}

} // namespace kvn::test
