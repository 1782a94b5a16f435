/*
 * Checks the virtual controller's I/O wiring: each wire copies an output M-variable onto an input
 * after its delay, inverted where flagged, and a demo wiring is present by default.
 */
#include "sim/VirtualController.h"

#include <gtest/gtest.h>

namespace kvn::sim {
namespace {

TEST(SimIo, InputsFollowTheirOutputsAfterTheDelay) {
    VirtualController vc;
    // Output 601 reaches input 501 after 300 ms; output 612 reaches 513, inverted, after 200 ms.
    vc.SetIoWiring({{601, 501, 300, false}, {612, 513, 200, true}});
    vc.Advance(200);
    EXPECT_EQ(vc.Var('M', 513), 1) << "an inverted sensor reports its output off";
    EXPECT_EQ(vc.Var('M', 501), 0);

    vc.Command("M601=M601^1");
    vc.Advance(200);
    EXPECT_EQ(vc.Var('M', 501), 0) << "not before the delay";
    vc.Advance(100);
    EXPECT_EQ(vc.Var('M', 501), 1);
    EXPECT_EQ(vc.Command("RHL:$0770,2").substr(0, 25), "000000001001 000000000001");

    // A blip shorter than the delay never reaches the input; the count starts afresh.
    vc.Command("M601=M601^1");
    vc.Advance(250);
    vc.Command("M601=M601^1");
    vc.Advance(250);
    vc.Command("M601=M601^1");
    vc.Advance(250);
    // Each toggle restarts the 300 ms count: 250 ms after the last toggle the input still holds 1,
    // and 50 ms more makes 300, so it follows.
    EXPECT_EQ(vc.Var('M', 501), 1);
    vc.Advance(50);
    EXPECT_EQ(vc.Var('M', 501), 0);
}

TEST(SimIo, TheDemoMachineClampsReportBack) {
    VirtualController vc;
    for (const SimIoWire& w : vc.IoWiring()) {
        EXPECT_GE(w.input, 501);
        EXPECT_LE(w.input, 532);
        EXPECT_GE(w.output, 601);
        EXPECT_LE(w.output, 664);
    }
    vc.Command("M601=1 M602=1");
    vc.Advance(1000);
    EXPECT_EQ(vc.Var('M', 501), 1);
    EXPECT_EQ(vc.Var('M', 502), 1);
    vc.Command("$$$***");
    vc.Advance(1000);
    EXPECT_EQ(vc.Var('M', 501), 0) << "a reset clears the outputs, and the clamps open";
}

} // namespace
} // namespace kvn::sim
