/*
 * Builds the limit commands for X, Y and Z in turn, from grid column 4 + axis scaled by that
 * axis's counts per mm. Each command goes both into the send list and into the file text, under a
 * ";Limit Data" heading per axis.
 */
#include "setup/LimitsDownload.h"

#include "controller/ControllerDialect.h"
#include "controller/SetupCommands.h"
#include "util/Numbers.h"

namespace kvn {

LimitsDownload BuildLimitsDownload(const Grid& macLims, const double resolution[3]) {
    LimitsDownload d;
    auto value = [&macLims](int row, int col) { return LeadNum(macLims.Text(row, col)); };
    for (int axis = 0; axis < 3; ++axis) {
        const int col = 4 + axis;
        const int m = axis + 1;
        const double r = resolution[axis];
        d.fileText += std::string(";Limit Data ") + "XYZ"[axis] + "\r\n";
        auto add = [&d](std::string cmd) {
            d.fileText += cmd + "\r\n";
            d.commands.push_back(std::move(cmd));
        };
        // The grid speed times the resolution times about 1/60; e.g. 6000 with 1000 counts per mm
        // gives 100000.
        const double speed = value(1, col) * r * 0.016666667;
        add(dialect::SetPositioningVelocity(m, speed));
        add(dialect::JogSpeed(axis, NumText(speed)));
        // The routing velocity is added once, with X, from row 2 column 4 and unscaled.
        if (axis == 0) add(dialect::SetRoutingVelocity(value(2, 4)));
        add(dialect::SetNegativeLimit(m, value(4, col) * r));
        add(dialect::SetPositiveLimit(m, value(5, col) * r));
        add(dialect::SetFollowingErrorWarning(m, value(6, col) * r));
        add(dialect::SetFollowingErrorLimit(m, value(7, col) * r));
        // An empty line ends each axis block, and one more ends the file.
        d.fileText += "\r\n";
    }
    d.fileText += "\r\n";
    return d;
}

} // namespace kvn
