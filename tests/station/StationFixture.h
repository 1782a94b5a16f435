#pragma once
// A station over the in-process virtual controller, in a home directory of its own made from
// the demo's function files. The controller's clock only moves when the test says so, and the
// station's "let events run" points run the status poll, so that a Start's homing wait and a
// compilation behave as on the machine, but in milliseconds.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "runlist/RunList.h"
#include "sim/SimPacer.h"
#include "sim/VirtualController.h"
#include "station/Station.h"
#include "support/ScratchDir.h"

namespace kvn::test {

namespace fs = std::filesystem;

class StationFixture : public ::testing::Test {
  protected:
    // The bar-code reader on a pseudo-terminal's device, 9600 8N1 without handshake, enabled.
    static void WriteReaderSettings(const std::string& device) {
        WriteIni("Barcode", "Device", device);
        WriteIni("Barcode", "BaudRate", "9600");
        WriteIni("Barcode", "Parity", "N");
        WriteIni("Barcode", "Bits", "8");
        WriteIni("Barcode", "StopBits", "1");
        WriteIni("Barcode", "HandShake", "0");
        WriteIni("Barcode", "Enabled", "1");
    }
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "kvn_station_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = std::make_unique<ScratchDir>(std::string("kvn_station_") +
                                                info->test_suite_name() + "_" + info->name());
        home_ = scratch_->Path();
        fs::create_directories(home_ / "programs");
        fs::create_directories(home_ / "runlists");
        fs::copy(fs::path(KVN_DEMO_HOME) / "functions", home_ / "functions");
        for (const char* grid : {"KVN.INI", "MachineLimits", "MachineOffsets", "ToolOffsets"})
            fs::copy(fs::path(KVN_DEMO_HOME) / grid, home_ / grid);
        SetAppDir(home_.string() + "/");
        WriteIni("Communications", "Link", "virtual");
        WriteIni("Communications", "Timeout", "300");
        WriteIni("Preferences", "ParkX", "1");
        WriteIni("Preferences", "ParkY", "1");
        WriteIni("StartUp", "Motion", "Normal");
        for (const char* p : {"A.NC", "B.NC", "C.NC"})
            WriteProgram(p, "G71 X600 Y400 Z18\n(PANEL " + std::string(p) + ")\n");

        link_ = std::make_unique<ControllerLink>();
        station_ = std::make_unique<Station>(*link_, prompts_);
        station_->SetCommandLog([this](const std::string& c) { sent_.push_back(c); });
        station_->SetPumpHook([this] { Pump(); });
    }

    void TearDown() override {
        station_.reset();
        link_.reset();
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        scratch_.reset();
    }

    void WriteProgram(const std::string& name, const std::string& text) {
        std::ofstream(home_ / "programs" / name, std::ios::binary) << text;
    }
    std::string Programs() const { return (home_ / "programs").string() + "/"; }

    // Start-up against a controller that answers, with an empty run list unless given.
    void LoadStation() {
        station_->Load();
        ASSERT_NE(link_->VirtualEngine(), nullptr);
        link_->VirtualPacer()->SetSpeed(0); // the test moves the clock
        Engine().SetHomeDelayMs(500);
    }

    sim::VirtualController& Engine() { return *link_->VirtualEngine(); }

    // What a "let events run" point does here: the controller's clock moves on and the
    // status poll runs.
    void Pump() {
        if (link_->VirtualEngine()) Engine().Advance(100);
        // As the event loop would: only the timers that run fire, each at its pace.
        if (++pumps_ % 5 == 0 && station_->Poll().TimerClearStatusActive())
            station_->Poll().ClearStatusTick();
        if (station_->Poll().MessagePollActive()) station_->Poll().MsgTick();
        if (onPump_) onPump_();
    }

    void SetRow(int row, const std::string& prog, const std::string& field) {
        Grid& g = station_->List().Cells();
        g.SetText(row, ColPath, Programs());
        g.SetText(row, ColProgram, prog);
        g.SetText(row, ColField, field);
    }

    // One streaming tick after a second of controller time.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine().Advance(1000);
            station_->Poll().ClearStatusTick();
            station_->Streaming().StreamTick();
        }
    }

    // Runs streaming ticks until the station loads another program or the run stops.
    int TickUntilLoadOf(int row, int maxTicks = 40) {
        for (int i = 0; i < maxTicks; ++i) {
            const int before = Count("close open rot");
            Tick();
            if (station_->Streaming().State().LoadedRow == row &&
                Count("close open rot") > before && station_->Streaming().State().LineIndex > 0)
                return i + 1;
            if (!station_->Streaming().TimerActive()) return -1;
        }
        return -1;
    }

    // Runs body once from inside a compilation of C.NC for field 5: a compilation lower on the
    // stack (Start's compile loop, the Compile button) during which the event loop runs.
    void InsideACompilation(const std::function<void()>& body) {
        bool ran = false;
        auto previous = onPump_;
        onPump_ = [&] {
            if (!ran && station_->Compiler().Compiling()) {
                ran = true;
                body();
            }
        };
        station_->Compiler().CompileProgram(Programs() + "C.NC", 5);
        onPump_ = previous;
        ASSERT_TRUE(ran);
    }

    int Count(const std::string& cmd) const {
        return static_cast<int>(std::count(sent_.begin(), sent_.end(), cmd));
    }
    bool Sent(const std::string& cmd) const { return Count(cmd) > 0; }
    // Index of the first command equal to cmd at or after from; -1 when none.
    int Find(const std::string& cmd, int from = 0) const {
        for (size_t i = static_cast<size_t>(std::max(from, 0)); i < sent_.size(); ++i)
            if (sent_[i] == cmd) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> SentSince(size_t from) const {
        return {sent_.begin() + static_cast<long>(std::min(from, sent_.size())), sent_.end()};
    }

    std::unique_ptr<ScratchDir> scratch_;
    fs::path home_;
    ScriptedPrompts prompts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<Station> station_;
    std::vector<std::string> sent_;
    std::function<void()> onPump_;
    int pumps_ = 0;
};

} // namespace kvn::test
