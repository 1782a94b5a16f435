#pragma once
// The digital I/O panel's logic over the in-process virtual controller, whose clock the test
// moves. Every command the controller receives is recorded, and so is the pause of a
// momentary double click ("wait 250"), so that the order of the two shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller/ControllerLink.h"
#include "manual/CommandLine.h"
#include "manual/DigIo.h"
#include "sim/VirtualController.h"
#include "support/ScratchDir.h"
#include "support/VirtualLink.h"

namespace kvn::test {

class IoFixture : public VirtualLinkTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ConnectStoppedVirtual(link, 200));
        link.SetVirtualReceiver([this](const std::string& c) { sent.push_back(c); });
        io.SetFunctionDir([this] { return scratch.Dir(); });
        io.SetWaitHook([this](int ms) { sent.push_back("wait " + std::to_string(ms)); });
    }

    sim::VirtualController& Engine() { return *link.VirtualEngine(); }

    void WriteDefinitions(const std::string& text) {
        std::ofstream(scratch.Path() / "IO_Definitions", std::ios::binary) << text;
    }

    // The toggles (and pauses) sent since the last call, without the memory reads.
    std::vector<std::string> Toggles() {
        std::vector<std::string> out;
        for (const std::string& c : sent)
            if (c.rfind("RHL", 0) != 0) out.push_back(c);
        sent.clear();
        return out;
    }

    ScratchDir scratch{"kvn_manual_io"};
    ControllerLink link;
    DigIo io{link};
    std::vector<std::string> sent;
};

} // namespace kvn::test
