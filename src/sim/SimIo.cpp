// The virtual controller's digital inputs and outputs. Outputs are plain M-variables that the
// station writes ("M601=M601^1"); inputs are wired to them through the machine, so that a
// clamp reports closed a moment after its valve opens and the panel shows a living machine.
#include "sim/VirtualController.h"

#include <cstddef>
#include <utility>

namespace kvn::sim {

std::vector<SimIoWire> DemoIoWiring() {
    // output, input, delay (ms), inverted
    return {
        {601, 501, 300, false}, // clamps 1 to 4 closed
        {602, 502, 300, false},  {603, 503, 350, false},
        {604, 504, 350, false},  {605, 505, 800, false},  // vacuum reached, back and front fields
        {606, 506, 800, false},  {607, 507, 500, false},  // dust hood down / up
        {607, 508, 500, true},   {608, 509, 250, false},  // panel stops up, back and front
        {609, 510, 250, false},  {610, 511, 1500, false}, // dust extraction flow
        {611, 512, 2000, false},                          // router spindle at speed
        {612, 513, 200, true},                            // drill head up
        {613, 514, 200, true},                            // saw up
        {615, 515, 1000, false},                          // lubrication pressure
        {616, 516, 400, false},                           // door closed and locked
    };
}

void VirtualController::SetIoWiring(std::vector<SimIoWire> wires) {
    ioWires_ = std::move(wires);
    ioWireLeftMs_.assign(ioWires_.size(), -1);
}

void VirtualController::AdvanceIo(double ms) {
    for (std::size_t k = 0; k < ioWires_.size(); ++k) {
        const SimIoWire& w = ioWires_[k];
        double& left = ioWireLeftMs_[k];
        const bool want = (Var('M', w.output) != 0) != w.inverted;
        if ((Var('M', w.input) != 0) == want) {
            left = -1; // at rest, or the output went back before the input followed
            continue;
        }
        if (left < 0) left = w.delayMs;
        left -= ms;
        if (left <= 0) {
            SetVar('M', w.input, want ? 1 : 0);
            left = -1;
        }
    }
}

} // namespace kvn::sim
