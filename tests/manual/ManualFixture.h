/*
 * Builds a ManualControl over a test host that records every command and then passes it on to the
 * virtual controller link. A recording position publisher and a recording picture sink are wired
 * in alongside. SetUp points the application directory at a scratch home and fills the host's
 * limits before the ManualControl is built, so stored settings and travel checks use them from the
 * start. Sent() hands over and empties the record, and tests call it to drop set-up traffic before
 * the action they check. kStop is the three-axis stop that appears, always twice, whenever a jog
 * is stopped.
 */
#pragma once
// Manual control over the in-process virtual controller, in a home directory of its own. The
// host records every command the manual control sends (control characters as "^A" .. "^Z",
// the limits download as "<limits>"); the controller's clock moves only when a test says.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "manual/PositionPublisher.h"
#include "sim/VirtualController.h"
#include "support/ScratchDir.h"
#include "support/VirtualLink.h"
#include "util/Numbers.h"

namespace kvn::test {

class TestHost final : public ManualHost {
  public:
    // SetUp checks that the link has a virtual engine before any test uses it.
    TestHost() { ConnectStoppedVirtual(link, 300); }
    std::string Send(const std::string& command) override {
        sent.push_back(command);
        return link.GetResponse(command);
    }
    // Code 16 gives 'A' + 15 = 'P', recorded as "^P". The text is recorded before any reply. When
    // controlReply is set, it is returned and the link is not touched, so a test can feed an empty
    // position report.
    std::string ControlChar(int code) override {
        sent.push_back(std::string("^") + static_cast<char>('A' + code - 1));
        if (controlReply) return *controlReply;
        return link.SendControlChar(code);
    }
    // Reports only the outcome of the most recent link call.
    bool LinkOk() const override { return link.LastCall().Ok(); }
    void Message(const std::string& text, const std::string&) override { messages.push_back(text); }
    const LimitsRec& Limits() const override { return limits; }
    const FieldOffsets& Offsets() const override { return offsets; }
    double Resolution(int axis) const override { return resolution[axis]; }
    bool FrontRef() const override { return frontRef; }
    Rgb PlotColour() const override { return plotColour; }
    bool StartEnabled() const override { return startEnabled; }
    bool ZAxisPresent() const override { return true; }
    // Records a marker only, so no limits reach the virtual controller.
    void SendLimits() override { sent.push_back("<limits>"); }

    ControllerLink link;
    std::vector<std::string> sent;
    std::vector<std::string> messages;       // what the operator was told
    std::optional<std::string> controlReply; // a scripted report in place of the controller's
    LimitsRec limits;
    FieldOffsets offsets;
    // A resolution of 10 per axis turns box millimetres into command counts, so a step of 2.5
    // becomes 25.
    double resolution[3] = {10, 10, 10};
    bool frontRef = false;
    Rgb plotColour{0, 0, 255};
    bool startEnabled = true;
};

class RecordingPublisher final : public PositionPublisher {
  public:
    // Counts every attempt. available decides whether the attempt succeeds.
    bool ObtainHandles() override {
        ++attempts;
        return available;
    }
    void Publish(int item, const std::string& text) override { published.emplace_back(item, text); }
    bool available = true;
    int attempts = 0;
    std::vector<std::pair<int, std::string>> published;
};

// Keeps the drawing calls so tests can inspect the picture. Line drops its colour, and Text drops
// its flag.
class RecordingSink final : public PictureSink {
  public:
    struct Ring {
        double x, y, r;
        Rgb colour;
    };
    // Clear empties all three lists and keeps the scale, so after a redraw they hold only the
    // latest picture.
    void Clear(const PictureScale& s) override {
        ++clears;
        scale = s;
        lines.clear();
        circles.clear();
        texts.clear();
    }
    void Line(double x1, double y1, double x2, double y2, Rgb) override {
        lines.push_back({x1, y1, x2, y2});
    }
    void Circle(double x, double y, double r, Rgb c) override { circles.push_back({x, y, r, c}); }
    void Text(double x, double y, const std::string& t, bool) override {
        texts.push_back({x, y, t});
    }
    struct TextAt {
        double x, y;
        std::string text;
    };
    int clears = 0;
    PictureScale scale;
    std::vector<std::array<double, 4>> lines;
    std::vector<Ring> circles;
    std::vector<TextAt> texts;
};

class ManualFixture : public VirtualLinkTest {
  protected:
    void SetUp() override {
        // Must come before the ManualControl is made, so that its ini reads and writes land in the
        // scratch home.
        SetAppDir(scratch.Dir());
        // These are the travel and speed figures the tests assert against: X from -400 to 5900, Y
        // up to 3200, and Z's speed at most 15.
        host.limits.PosVel[0] = 60, host.limits.PosVel[1] = 50, host.limits.PosVel[2] = 15;
        host.limits.NegLim[0] = -400, host.limits.NegLim[1] = -10, host.limits.NegLim[2] = -250;
        host.limits.PosLim[0] = 5900, host.limits.PosLim[1] = 3200, host.limits.PosLim[2] = 150;
        mc = std::make_unique<ManualControl>(host, publisher);
        mc->DynXY().SetSink(&sink);
        ASSERT_NE(host.link.VirtualEngine(), nullptr);
    }

    sim::VirtualController& Engine() { return *host.link.VirtualEngine(); }
    // What was sent since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        out.swap(host.sent);
        return out;
    }
    // Sets velocity, step and move in that order. Each is a box change that may stop the jog and
    // send a speed.
    void Boxes(int axis, const std::string& vel, const std::string& step, const std::string& move) {
        mc->Jog().SetBox(axis, AxisBox::Velocity, vel);
        mc->Jog().SetBox(axis, AxisBox::Step, step);
        mc->Jog().SetBox(axis, AxisBox::Move, move);
    }

    ScratchDir scratch{"kvn_manual"};
    TestHost host;
    RecordingPublisher publisher;
    RecordingSink sink;
    std::unique_ptr<ManualControl> mc;
};

inline const std::string kStop = "#1J/#2J/#3J/";

} // namespace kvn::test
